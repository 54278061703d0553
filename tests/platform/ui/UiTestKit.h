// UiTestKit: a world with one canvas at a given screen size and builders for anchored rectangles.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace engine::test {

// Opens a fresh world with one canvas for each test and lets the test add rectangles under it.
// SetUp calls Open, which a test may call again for another screen size; MakeRect turns a RectSpec
// into a GameObject with a RectTransform under a given parent. The canvas pointers refer to
// objects in the current world, so they must not be used after TearDown, and a second Open
// replaces them.
struct RectSpec {
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 position{0, 0};
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
};

inline GameObject& MakeRect(const char* name, GameObject& parent, const RectSpec& s) {
    auto& go = GameObject::Create(name);
    go.transform().SetParent(&parent.transform(), false);
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = s.anchorMin, rt.anchorMax = s.anchorMax, rt.pivot = s.pivot, rt.sizeDelta = s.size;
    rt.SetAnchoredPosition(s.position);
    return go;
}

class UiTest : public ::testing::Test {
public:
    void Open(int w, int h) {
        Application::SetScreenSize(w, h);
        Input::Reset();
        // The screen size is set before this, so the canvas made below is laid out at w x h by the
        // Rebuild.
        world = std::make_unique<World>();
        canvasObject = &GameObject::Create("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
        ui().Rebuild();
    }
    void SetUp() override { Open(540, 960); }
    void TearDown() override { world.reset(); }
    UiSystem& ui() { return world->GetSystem<UiSystem>(); }
    void Frame() { world->Frame(1.0 / 60.0); }
    // Canvas units from the canvas's lower-left corner to screen pixels.
    Vector2 ToScreen(Vector2 canvasUnits) const { return canvasUnits * canvas->scaleFactor(); }

    std::unique_ptr<World> world;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace engine::test
