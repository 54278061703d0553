// TextMesh: a line or block of text in the 3D scene ("x5" on a block, a rider's name), facing where it is turned.
#pragma once
#include "platform/render/TextAnchor.h"
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Font.h"

namespace engine {

// The text lies in the object's x-y plane and reads correctly when seen looking along its +z
// axis (the camera behind it, as a camera with the same rotation would see it). Both sides draw.
class TextMesh : public Behaviour {
    SPOKES_COMPONENT(TextMesh)
public:
    std::string text;
    float characterSize = 1; // world height of one line
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;
    float lineSpacing = 1;
    bool bold = false;
    int fontSize = 64; // atlas resolution in pixels; sharpness only

    void Visit(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void SetText(std::string value) { text = std::move(value); }

    // Glyph rectangles in local units, laid out for the current fields.
    struct LocalQuad {
        Vector2 min, max, uvMin, uvMax;
    };
    const std::vector<LocalQuad>& LocalQuads() const;
    const std::shared_ptr<Font>& font() const;
    // Local size of the laid-out block.
    Vector2 size() const;

private:
    void Relayout() const;
    mutable std::shared_ptr<Font> font_;
    mutable std::vector<LocalQuad> quads_;
    mutable Vector2 size_{0, 0};
    mutable std::string laidText_;
    mutable float laidSize_ = -1, laidSpacing_ = -1;
    mutable int laidFont_ = -1;
    mutable bool laidBold_ = false;
    mutable TextAnchor laidAnchor_ = TextAnchor::MiddleCenter;
    mutable TextAlignment laidAlign_ = TextAlignment::Center;
};

} // namespace engine
