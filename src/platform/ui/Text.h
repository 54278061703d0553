// Text: a label with font size, colour, alignment, wrapping, outline/shadow and rich-text colour and sprite tags.
#pragma once
#include "platform/render/TextAnchor.h"
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

namespace engine {

class Font;

// A laid-out label in canvas units, relative to the rectangle's pivot.
struct TextPlacement {
    struct Glyph {
        Rect box;
        Vector2 uvMin, uvMax;
        Color color;
        int sprite = -1; // inline sprite index, or -1 for a glyph of the font atlas
    };
    std::vector<Glyph> glyphs;
    int lineCount = 0;
    Vector2 size{0, 0}; // of the text block
    float fontSize = 0; // the size it was laid out at (best fit may shrink it): the glyphs are of that atlas
};

class Text : public Graphic {
    SPOKES_COMPONENT(Text)
public:
    float fontSize = 40; // canvas units from descender to ascender
    bool bold = true;
    // Titles in the condensed face, counting numbers in the mono face (their digits keep one width).
    Font::Face face = Font::Face::Sans;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;     // words wrap at the rectangle's width; otherwise lines run on
    bool richText = true; // <color=...> and <sprite=N> tags
    float lineSpacing = 1;
    // Shrinks the size (down to minFontSize) until the text fits the rectangle.
    bool bestFit = false;
    float minFontSize = 10;
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;
    Color shadowColor = Color::Clear();
    Vector2 shadowOffset{0, -4};

    void Visit(FieldVisitor& v) override;
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // Lays the label out for a canvas of that scale (the font is rasterised at real pixel size).
    const TextPlacement& Layout(float scaleFactor = 1) const;
    // Width and height the text needs without wrapping (layout groups, best fit).
    Vector2 PreferredSize(float scaleFactor = 1) const;

    void Populate(UiMeshBuilder& mesh, const UiBuildContext& ctx) override;

private:
    TextPlacement LayoutAt(float size, float scaleFactor, bool wrapLines) const;
    TextPlacement LayoutUncached(float scaleFactor) const;
    std::string text_;
    // The last layout and what it was made from: an unchanged label costs nothing per frame. The text is
    // compared in place and copied only when it changed (into kept capacity), so a steady frame allocates nothing.
    struct CacheKey {
        float fontSize, lineSpacing, minFontSize, scaleFactor;
        bool bold, wrap, richText, bestFit;
        Font::Face face;
        TextAnchor alignment;
        Color color;
        Rect rect;
        bool operator==(const CacheKey&) const = default;
    };
    mutable CacheKey cacheKey_{};
    mutable std::string cacheText_;
    mutable TextPlacement cache_;
    mutable bool cached_ = false;
};

} // namespace engine
