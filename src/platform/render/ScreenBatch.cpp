// ScreenBatch: collects overlay quads into runs that share a texture, blend and clip.
#include "platform/render/ScreenBatch.h"

#include <algorithm>

namespace engine {

// Gathers screen-space quads into one vertex list and groups neighbours that share a texture,
// blend mode and clip, so that one draw call covers each group. A frame starts with Begin, which
// drops the previous contents; quads and text then reach the list through Push, and Flush hands
// the runs to the backend in the order they were made. Only the latest run can grow, so quads are
// never reordered to merge them. Flush leaves the batch filled until the next Begin.
void ScreenBatch::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    vertices_.clear();
    runs_.clear();
    clips_.clear();
    blend_ = BlendMode::Transparent;
}

void ScreenBatch::Push(const QuadVertex v[4], const Texture* texture) {
    bool clipped = !clips_.empty();
    ScreenRect clip = clipped ? clips_.back() : ScreenRect{};
    bool same = !runs_.empty() && runs_.back().texture == texture && runs_.back().blend == blend_ &&
                runs_.back().clipped == clipped &&
                (!clipped || (runs_.back().clip.x == clip.x && runs_.back().clip.y == clip.y &&
                              runs_.back().clip.width == clip.width && runs_.back().clip.height == clip.height));
    // The start is kept as a quad index: with 12 vertices stored, the new run begins at quad 3.
    if (!same) runs_.push_back({texture, blend_, clipped, clip, vertices_.size() / 4, 0});
    vertices_.insert(vertices_.end(), v, v + 4);
    runs_.back().quadCount++;
}

void ScreenBatch::DrawQuad(Vector2 min, Vector2 max, const Texture* texture, Color color, Vector2 uvMin,
                           Vector2 uvMax) {
    uint32_t c = PackColor(color);
    QuadVertex v[4] = {{{min.x, min.y, 0}, {uvMin.x, uvMin.y}, c},
                       {{min.x, max.y, 0}, {uvMin.x, uvMax.y}, c},
                       {{max.x, max.y, 0}, {uvMax.x, uvMax.y}, c},
                       {{max.x, min.y, 0}, {uvMax.x, uvMin.y}, c}};
    Push(v, texture);
}

void ScreenBatch::DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Texture* texture, Color color) {
    uint32_t c = PackColor(color);
    QuadVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {{corners[i].x, corners[i].y, 0}, uvs[i], c};
    Push(v, texture);
}

void ScreenBatch::DrawGlyph(const Font& font, const GlyphQuad& g, Vector2 origin, float scale, Color color) {
    DrawQuad(origin + g.min * scale, origin + g.max * scale, font.atlas().get(), color, g.uvMin, g.uvMax);
}

void ScreenBatch::DrawText(const Font& font, const TextLayout& layout, Vector2 origin, float scale, Color color) {
    for (const auto& g : layout.quads)
        DrawGlyph(font, g, origin, scale, color);
}

void ScreenBatch::PushClip(const ScreenRect& r) {
    ScreenRect c = r;
    if (!clips_.empty()) {
        const ScreenRect& p = clips_.back();
        int x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        int x1 = std::min(c.x + c.width, p.x + p.width), y1 = std::min(c.y + c.height, p.y + p.height);
        // Clip {80, 20, 50, 50} inside {0, 0, 100, 50} becomes {80, 20, 20, 30}. Rectangles that
        // do not meet give a size of 0 rather than a negative one.
        c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    clips_.push_back(c);
}

void ScreenBatch::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void ScreenBatch::Flush(RenderBackend& backend) {
    if (runs_.empty()) return;
    backend.BeginScreen(width_, height_);
    for (const Run& r : runs_) {
        QuadBatch b;
        b.texture = r.texture;
        b.blend = r.blend;
        b.fog = false;
        b.depthTest = false;
        // The pointer is taken only now, because Push may move the vertices as the list grows.
        b.vertices = vertices_.data() + r.firstQuad * 4;
        b.quadCount = r.quadCount;
        backend.DrawScreenQuads(b, r.clipped ? &r.clip : nullptr);
    }
    backend.EndScreen();
}

} // namespace engine
