// TextMesh: layout into local glyph rectangles, redone only when the text or its look changes.
#include "platform/render/TextMesh.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Turns a string and its look fields into glyph rectangles around a local origin, computed when
// they are asked for. Changing a field does no layout by itself: LocalQuads and size both go
// through Relayout, which compares the fields with the laid copies it kept and redoes the work on
// a difference. While enabled, the component is registered with the RenderSystem.
void TextMesh::Visit(FieldVisitor& v) {
    v("text", text);
    v("characterSize", characterSize);
    v("color", color);
    v.Enum("anchor", anchor,
           {{TextAnchor::UpperLeft, "UpperLeft"},
            {TextAnchor::UpperCenter, "UpperCenter"},
            {TextAnchor::UpperRight, "UpperRight"},
            {TextAnchor::MiddleLeft, "MiddleLeft"},
            {TextAnchor::MiddleCenter, "MiddleCenter"},
            {TextAnchor::MiddleRight, "MiddleRight"},
            {TextAnchor::LowerLeft, "LowerLeft"},
            {TextAnchor::LowerCenter, "LowerCenter"},
            {TextAnchor::LowerRight, "LowerRight"}});
    v.Enum("alignment", alignment,
           {{TextAlignment::Left, "Left"}, {TextAlignment::Center, "Center"}, {TextAlignment::Right, "Right"}});
    v("lineSpacing", lineSpacing);
    v("bold", bold);
    v("fontSize", fontSize);
    if (v.reading() && (fontSize < 8 || fontSize > 256)) v.Fail("fontSize", "must be within 8..256");
}

void TextMesh::OnEnable() { World::Current().GetSystem<RenderSystem>().Add(this); }
void TextMesh::OnDisable() {
    if (auto* w = World::CurrentOrNull())
        if (auto* rs = w->FindSystem<RenderSystem>()) rs->Remove(this);
}

const std::shared_ptr<Font>& TextMesh::font() const {
    int px = std::clamp(fontSize, 8, 256);
    if (!font_ || laidFont_ != px || laidBold_ != bold) font_ = Font::Default(static_cast<float>(px), bold);
    return font_;
}

void TextMesh::Relayout() const {
    bool same = laidText_ == text && laidSize_ == characterSize && laidSpacing_ == lineSpacing &&
                laidFont_ == fontSize && laidBold_ == bold && laidAnchor_ == anchor && laidAlign_ == alignment;
    if (same) return;
    // Must run before the laid copies are updated, since font() compares laidFont_ and laidBold_
    // with the fields to decide whether to fetch another font.
    const auto& f = font();
    laidText_ = text;
    laidSize_ = characterSize;
    laidSpacing_ = lineSpacing;
    laidFont_ = fontSize;
    laidBold_ = bold;
    laidAnchor_ = anchor;
    laidAlign_ = alignment;
    quads_.clear();
    size_ = {0, 0};
    // Without a font the block stays empty, and with the laid copies already set, no new try is
    // made until a field changes.
    if (!f) return;
    TextLayoutOptions opt;
    opt.alignment = alignment;
    opt.lineSpacing = lineSpacing;
    TextLayout layout = f->Layout(text, opt);
    // Pixels to local units: with characterSize 1 and a line height of 80, a width of 40 becomes
    // 0.5.
    const float scale = characterSize / f->lineHeight();
    size_ = layout.size * scale;
    // The enum runs row by row, three to a row: MiddleRight is 5, so column 5 % 3 = 2 and row 5 /
    // 3 = 1, a shift of the full width left and half the height up. Reordering TextAnchor would
    // break this.
    int a = static_cast<int>(anchor);
    float ox = (a % 3 == 0) ? 0 : (a % 3 == 1) ? -size_.x * 0.5f : -size_.x;
    float oy = (a / 3 == 0) ? 0 : (a / 3 == 1) ? size_.y * 0.5f : size_.y;
    for (auto& q : layout.quads)
        quads_.push_back({q.min * scale + Vector2(ox, oy), q.max * scale + Vector2(ox, oy), q.uvMin, q.uvMax});
}

const std::vector<TextMesh::LocalQuad>& TextMesh::LocalQuads() const {
    Relayout();
    return quads_;
}

Vector2 TextMesh::size() const {
    Relayout();
    return size_;
}

} // namespace engine
