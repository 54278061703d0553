// Font: a TrueType face rasterised into a glyph atlas, with UTF-8 text layout (3D text and the interface).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

// One placed glyph: a rectangle in font pixels (y up) and where it sits in the atlas.
struct GlyphQuad {
    Vector2 min, max;
    Vector2 uvMin, uvMax;
    size_t byteIndex = 0; // where the glyph's character starts in the text (colour runs map by it)
};

struct TextLayoutOptions {
    TextAlignment alignment = TextAlignment::Left;
    float lineSpacing = 1; // multiple of the font's line height
    float maxWidth = 0;    // > 0: words wrap at this width (font pixels)
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vector2 size{0, 0}; // the block: width of the widest line, height of all lines
    int lineCount = 0;
};

class Font {
public:
    // The atlas is rasterised at pixelHeight; nullptr (logged) when the file cannot be read.
    static std::shared_ptr<Font> Load(const std::string& ttfPath, float pixelHeight);
    // The interface's faces: Sans for text, Condensed for titles, Mono for counting numbers (even digits).
    enum class Face { Sans, Condensed, Mono };
    // DejaVu Sans (bold when asked) or one of its sister faces, shared per size.
    static std::shared_ptr<Font> Default(float pixelHeight = 64, bool bold = false, Face face = Face::Sans);

    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; } // negative: below the baseline
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }
    // The glyph atlas, with every glyph laid out so far drawn into it: a glyph's slot is fixed
    // when the font loads, its pixels are made the first time the atlas is fetched to draw it.
    const std::shared_ptr<Texture2D>& atlas() const;
    // How many glyphs have pixels in the atlas so far.
    int rasterisedGlyphs() const { return rasterised_; }
    bool HasGlyph(uint32_t codepoint) const { return glyphs_.count(codepoint) != 0; }
    float Advance(uint32_t codepoint) const;
    float Kerning(uint32_t left, uint32_t right) const;

    // Lays the text out from the block's top-left corner at (0, 0), lines going down (negative y).
    // "\n" breaks lines; characters the atlas lacks show as '?'.
    TextLayout Layout(std::string_view utf8, const TextLayoutOptions& options = {}) const;
    float MeasureWidth(std::string_view utf8) const;

    // Next code point from UTF-8 at i (advancing i); malformed bytes give U+FFFD.
    static uint32_t DecodeUtf8(std::string_view text, size_t& i);

    ~Font();

private:
    struct Glyph {
        float x0, y0, x1, y1; // quad relative to the pen, pixels, y up
        float u0, v0, u1, v1;
        float advance;
        int index = 0;               // in the face
        int slotX = 0, slotY = 0;    // the atlas slot, top-left, rows going down
        int slotW = 0, slotH = 0;    // without the padding
        mutable bool wanted = false; // laid out, so pixels are due
        mutable bool rasterised = false;
    };
    Font() = default;
    const Glyph* Find(uint32_t codepoint) const;
    // Queues the glyph's pixels for the next fetch of the atlas.
    void Want(const Glyph& g) const;

    float pixelHeight_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0, scale_ = 0;
    std::vector<unsigned char> ttf_;
    struct Info;
    std::unique_ptr<Info> info_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::shared_ptr<Texture2D> atlas_;
    mutable std::vector<const Glyph*> due_; // wanted, not yet drawn into the atlas
    mutable std::vector<unsigned char> scratch_;
    mutable int rasterised_ = 0;
};

} // namespace engine
