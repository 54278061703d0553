// OverlayNodes: the few calls that build an overlay's interface in code (the outside services' own
// screens, which no scene file describes).
#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine::overlay_nodes {

// Builds interface objects in code: Node creates a child with a rectangle laid out from a Box,
// then Fill or Icon gives it an Image to draw. The defaults of Box make a 100 by 100 rectangle at
// the parent's centre.
struct Box {
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 position{0, 0};
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
};

inline GameObject& Node(const char* name, GameObject& parent, const Box& b) {
    auto& go = GameObject::Create(name, parent.scene());
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = b.anchorMin, rt.anchorMax = b.anchorMax, rt.pivot = b.pivot, rt.sizeDelta = b.size;
    // Comes after the parent, anchors and pivot, because it computes the Transform's position from
    // them at once.
    rt.SetAnchoredPosition(b.position);
    return go;
}

inline Image& Fill(GameObject& go, Color c, float radius = 0, bool blocksPointers = false) {
    auto& img = go.AddComponent<Image>();
    img.color = c;
    // No sprite is set here, so a radius above zero selects the built-in rounded panel.
    img.cornerRadius = radius;
    img.raycastTarget = blocksPointers;
    return img;
}

inline Image& Icon(GameObject& go, const std::string& sprite, Color c) {
    auto& img = go.AddComponent<Image>();
    img.SetSprite(sprite);
    img.color = c;
    img.preserveAspect = true;
    img.raycastTarget = false;
    return img;
}

} // namespace engine::overlay_nodes
