// ScreenBatch: textured, tinted quads in screen pixels drawn over the cameras (the interface draws with it).
#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/RenderBackend.h"

namespace engine {

// Pixels, origin bottom left, y up; alpha blended in the order drawn.
class ScreenBatch {
public:
    int width() const { return width_; }
    int height() const { return height_; }

    void DrawQuad(Vector2 min, Vector2 max, const Texture* texture, Color color, Vector2 uvMin = {0, 0},
                  Vector2 uvMax = {1, 1});
    // Any four corners (rotated needles, filled shapes), counter-clockwise or clockwise.
    void DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Texture* texture, Color color);
    // Text laid out by Font::Layout, its top-left corner at origin, font pixels times scale.
    void DrawText(const Font& font, const TextLayout& layout, Vector2 origin, float scale, Color color);
    void DrawGlyph(const Font& font, const GlyphQuad& glyph, Vector2 origin, float scale, Color color);
    void SetBlend(BlendMode blend) { blend_ = blend; }

    // Nested clips intersect.
    void PushClip(const ScreenRect& rect);
    void PopClip();

    // Render system side.
    void Begin(int width, int height);
    void Flush(RenderBackend& backend);
    size_t quadCount() const { return vertices_.size() / 4; }

private:
    struct Run {
        const Texture* texture;
        BlendMode blend;
        bool clipped;
        ScreenRect clip;
        size_t firstQuad, quadCount;
    };
    void Push(const QuadVertex v[4], const Texture* texture);
    int width_ = 0, height_ = 0;
    BlendMode blend_ = BlendMode::Transparent;
    std::vector<QuadVertex> vertices_;
    std::vector<Run> runs_;
    std::vector<ScreenRect> clips_;
};

} // namespace engine
