// Text: rich runs into words, words into lines, lines into glyph quads from the shared font atlas.
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Font.h"
#include "platform/render/Texture.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace engine {

// Turns a label's text into glyph quads and keeps the last placement, so an unchanged label skips
// the work. Layout checks the cache; on a miss LayoutUncached picks the font size and LayoutAt
// does one pass, in which Pieces cuts and measures the runs and BreakLines fills the lines.
// Measuring is done in font pixels, and LayoutAt scales the result to canvas units. Populate then
// emits the placement as quads, and must arrive at the same pixel size to get the atlas that the
// glyph coordinates belong to.
void Text::Visit(FieldVisitor& v) {
    VisitGraphic(v);
    v("text", text_)("fontSize", fontSize)("bold", bold);
    v.Enum("face", face,
           {{Font::Face::Sans, "Sans"}, {Font::Face::Condensed, "Condensed"}, {Font::Face::Mono, "Mono"}});
    v.Enum("alignment", alignment,
           {{TextAnchor::UpperLeft, "UpperLeft"},
            {TextAnchor::UpperCenter, "UpperCenter"},
            {TextAnchor::UpperRight, "UpperRight"},
            {TextAnchor::MiddleLeft, "MiddleLeft"},
            {TextAnchor::MiddleCenter, "MiddleCenter"},
            {TextAnchor::MiddleRight, "MiddleRight"},
            {TextAnchor::LowerLeft, "LowerLeft"},
            {TextAnchor::LowerCenter, "LowerCenter"},
            {TextAnchor::LowerRight, "LowerRight"}});
    v("wrap", wrap)("richText", richText)("lineSpacing", lineSpacing)("bestFit", bestFit)("minFontSize", minFontSize);
    v("outlineColor", outlineColor)("outlineWidth", outlineWidth)("shadowColor", shadowColor)("shadowOffset",
                                                                                              shadowOffset);
}

namespace {

// An unbreakable piece: a word fragment of one colour, a run of spaces, a line break, or a sprite.
struct Piece {
    enum class Kind { Word, Space, Break, Sprite } kind;
    std::string text;
    int sprite = -1;
    Color color;
    float width = 0; // font pixels
};

std::vector<Piece> Pieces(const std::vector<TextRun>& runs, Color base, const Font& font, float spriteW) {
    std::vector<Piece> out;
    for (auto& run : runs) {
        // A tag's colour is multiplied by the label's alpha only, so fading the label fades
        // coloured runs too: tag alpha 0.8 in a label at 0.5 gives 0.4.
        Color c = run.colored ? Color(run.color.r, run.color.g, run.color.b, run.color.a * base.a) : base;
        if (run.sprite >= 0) {
            // Without a colour tag a sprite is tinted white, which keeps its own colours, and
            // takes just the label's alpha.
            out.push_back({Piece::Kind::Sprite, "", run.sprite, run.colored ? c : Color(1, 1, 1, base.a), spriteW});
            continue;
        }
        const std::string& t = run.text;
        size_t i = 0;
        while (i < t.size()) {
            char ch = t[i];
            Piece::Kind kind = ch == '\n' ? Piece::Kind::Break : ch == ' ' ? Piece::Kind::Space : Piece::Kind::Word;
            size_t j = i + 1;
            // Extends the piece while the characters stay spaces or stay non-spaces, so "ab  c"
            // gives a word, one run of two spaces and a word. Each line break is a piece of its
            // own, so two in a row leave an empty line.
            if (kind != Piece::Kind::Break)
                while (j < t.size() && t[j] != '\n' && ((t[j] == ' ') == (kind == Piece::Kind::Space)))
                    ++j;
            Piece p{kind, t.substr(i, j - i), -1, c, 0};
            if (kind != Piece::Kind::Break) p.width = font.MeasureWidth(p.text);
            out.push_back(std::move(p));
            i = j;
        }
    }
    return out;
}

// Points into the piece list given to BreakLines, which must outlive the lines and not grow
// meanwhile.
struct Line {
    std::vector<std::pair<const Piece*, float>> items; // piece and its x
    float width = 0;
};

// Fills lines greedily in font pixels; a maxWidth of 0 or less turns wrapping off and leaves just
// the hard breaks. With maxWidth 100, a word of 60, a space of 10 and a word of 50 reach 120, so
// the second word moves down and the first line ends up 60 wide.
std::vector<Line> BreakLines(const std::vector<Piece>& pieces, float maxWidth) {
    std::vector<Line> lines(1);
    float x = 0;
    size_t i = 0;
    while (i < pieces.size()) {
        const Piece& p = pieces[i];
        if (p.kind == Piece::Kind::Break) {
            lines.emplace_back();
            x = 0, ++i;
            continue;
        }
        if (p.kind == Piece::Kind::Space) {
            if (!lines.back().items.empty()) lines.back().items.push_back({&p, x}), x += p.width; // no leading spaces
            ++i;
            continue;
        }
        // A word: every piece up to the next space or break, which may change colour inside.
        size_t j = i;
        float w = 0;
        // Measures the whole unbreakable group first. A sprite closes it, so letters directly
        // before a sprite stay with it, while letters after it may wrap.
        while (j < pieces.size() && (pieces[j].kind == Piece::Kind::Word || pieces[j].kind == Piece::Kind::Sprite)) {
            w += pieces[j].width;
            ++j;
            if (pieces[j - 1].kind == Piece::Kind::Sprite) break; // sprites stand alone for wrapping
        }
        // The x > 0 test keeps a word wider than the line from leaving an empty line above itself;
        // it overflows instead.
        if (maxWidth > 0 && x + w > maxWidth && x > 0) {
            // Drop the trailing spaces of the full line.
            while (!lines.back().items.empty() && lines.back().items.back().first->kind == Piece::Kind::Space)
                lines.back().items.pop_back();
            lines.emplace_back();
            x = 0;
        }
        for (size_t k = i; k < j; ++k)
            lines.back().items.push_back({&pieces[k], x}), x += pieces[k].width;
        i = j;
    }
    for (auto& l : lines) {
        while (!l.items.empty() && l.items.back().first->kind == Piece::Kind::Space)
            l.items.pop_back();
        l.width = l.items.empty() ? 0 : l.items.back().second + l.items.back().first->width;
    }
    return lines;
}

// Relies on the anchors being numbered row by row from 0, three to a row: 7 gives column 1 and row
// 2.
int HorizontalOf(TextAnchor a) { return static_cast<int>(a) % 3; }
int VerticalOf(TextAnchor a) { return static_cast<int>(a) / 3; }

} // namespace

TextPlacement Text::LayoutAt(float size, float scaleFactor, bool wrapLines) const {
    TextPlacement out;
    out.fontSize = size;
    // The font is made at whole pixels, at least 4, and k undoes the rounding: size 2 at scale 1
    // uses 4 pixels and k 0.5, so the label still measures as size 2.
    int px = std::max(4, static_cast<int>(std::lround(size * scaleFactor)));
    auto font = Font::Default(static_cast<float>(px), bold, face);
    if (!font || text_.empty()) return out;
    const float k = size / static_cast<float>(px); // font pixels to canvas units
    Rect r = rectTransform().rect();

    auto runs = richText ? ParseRichText(text_, SpriteLibrary::InlineCount()) : std::vector<TextRun>{{text_}};
    const float spriteH = (font->ascent() - font->descent()) * 0.95f;
    auto pieces = Pieces(runs, color, *font, spriteH * 1.05f);
    auto lines = BreakLines(pieces, wrapLines ? r.width / k : 0);

    const float step = font->lineHeight() * lineSpacing;
    // Only the lines after the first add a step: ascent 30, descent -10, step 44 and three lines
    // give 40 + 88 = 128 font pixels.
    const float blockH = font->ascent() - font->descent() + step * static_cast<float>(lines.size() - 1);
    for (auto& l : lines)
        out.size.x = std::max(out.size.x, l.width * k);
    out.size.y = blockH * k;
    out.lineCount = static_cast<int>(lines.size());

    float top = r.yMax();
    if (VerticalOf(alignment) == 1) top = r.center().y + out.size.y * 0.5f;
    if (VerticalOf(alignment) == 2) top = r.yMin() + out.size.y;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float left = r.xMin();
        if (HorizontalOf(alignment) == 1) left = r.center().x - line.width * k * 0.5f;
        if (HorizontalOf(alignment) == 2) left = r.xMax() - line.width * k;
        float lineTop = top - step * k * static_cast<float>(li);
        float baseline = lineTop - font->ascent() * k;
        for (auto& [piece, x] : line.items) {
            if (piece->kind == Piece::Kind::Sprite) {
                auto sprite = SpriteLibrary::Inline(piece->sprite);
                if (!sprite) continue;
                float h = spriteH * k, w = h * sprite->aspect();
                float x0 = left + x * k + (piece->width * k - w) * 0.5f;
                // Sprites stand 95% of the letter height, so half of the remaining 5% goes below
                // to centre them.
                float y0 = baseline + font->descent() * k + (font->ascent() - font->descent()) * k * 0.025f;
                out.glyphs.push_back({{x0, y0, w, h}, sprite->uvMin(), sprite->uvMax(), piece->color, piece->sprite});
                continue;
            }
            if (piece->kind != Piece::Kind::Word) continue;
            TextLayout tl = font->Layout(piece->text);
            for (auto& q : tl.quads) {
                // Font quads hang from the top-left corner with the baseline at -ascent.
                Vector2 mn{left + (x + q.min.x) * k, baseline + (q.min.y + font->ascent()) * k};
                Vector2 mx{left + (x + q.max.x) * k, baseline + (q.max.y + font->ascent()) * k};
                out.glyphs.push_back({{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}, q.uvMin, q.uvMax, piece->color, -1});
            }
        }
    }
    return out;
}

const TextPlacement& Text::Layout(float scaleFactor) const {
    // Label fields that the layout reads must be in the key, the colour included because it is
    // baked into the glyphs. The state tint is applied in Populate and stays out.
    const CacheKey key{fontSize, lineSpacing, minFontSize, scaleFactor, bold,  wrap,
                       richText, bestFit,     face,        alignment,   color, rectTransform().rect()};
    if (cached_ && key == cacheKey_ && text_ == cacheText_) return cache_;
    cache_ = LayoutUncached(scaleFactor);
    cacheKey_ = key;
    cacheText_.assign(text_);
    cached_ = true;
    return cache_;
}

TextPlacement Text::LayoutUncached(float scaleFactor) const {
    if (!bestFit) return LayoutAt(fontSize, scaleFactor, wrap);
    Rect r = rectTransform().rect();
    // Shrinks by a tenth per try, clamped to the minimum: 20 with a minimum of 17 tries 20 and 18,
    // then leaves the loop at 17, which is used whether or not it fits.
    for (float s = fontSize; s > minFontSize; s = std::max(minFontSize, s * 0.9f)) {
        TextPlacement p = LayoutAt(s, scaleFactor, wrap);
        if (p.size.x <= r.width + 0.5f && p.size.y <= r.height + 0.5f) return p;
    }
    return LayoutAt(minFontSize, scaleFactor, wrap);
}

Vector2 Text::PreferredSize(float scaleFactor) const { return LayoutAt(fontSize, scaleFactor, false).size; }

void Text::Populate(UiMeshBuilder& mesh, const UiBuildContext& ctx) {
    const TextPlacement& p = Layout(ctx.scaleFactor);
    if (p.glyphs.empty()) return;
    // Must repeat LayoutAt's rounding exactly, or the glyph coordinates would index another atlas.
    int px = std::max(4, static_cast<int>(std::lround(p.fontSize * ctx.scaleFactor)));
    auto font = Font::Default(static_cast<float>(px), bold, face);
    const Texture* atlas = font ? font->atlas().get() : nullptr;
    Color tint = stateTint();
    auto emit = [&](Vector2 offset, const Color* override, bool sprites) {
        for (auto& g : p.glyphs) {
            if ((g.sprite >= 0) != sprites && !override) continue;
            // Outline and shadow copies take the glyph's alpha, so they fade with the letters, but
            // they ignore the state tint.
            Color c = override ? Color(override->r, override->g, override->b, override->a * g.color.a) : g.color * tint;
            const Texture* tex = atlas;
            if (g.sprite >= 0) {
                auto s = SpriteLibrary::Inline(g.sprite);
                if (!s) continue;
                if (override) continue; // outlines and shadows follow the letters only
                tex = s->DrawTexture();
            }
            Rect b = g.box;
            b.x += offset.x, b.y += offset.y;
            mesh.AddRect(b, g.uvMin, g.uvMax, c, tex);
        }
    };
    if (shadowColor.a > 0) emit(shadowOffset, &shadowColor, false);
    if (outlineColor.a > 0 && outlineWidth > 0) {
        const float w = outlineWidth;
        // Diagonals use 0.7, close to one over the square root of 2, so all eight copies sit about
        // equally far out: width 10 gives 7 and 7, a length of 9.9.
        const Vector2 dirs[8] = {{w, 0},
                                 {-w, 0},
                                 {0, w},
                                 {0, -w},
                                 {w * 0.7f, w * 0.7f},
                                 {-w * 0.7f, w * 0.7f},
                                 {w * 0.7f, -w * 0.7f},
                                 {-w * 0.7f, -w * 0.7f}};
        for (auto d : dirs)
            emit(d, &outlineColor, false);
    }
    emit({0, 0}, nullptr, false);
    // Sprites get a pass of their own after the letters, which keeps quads of one texture adjacent
    // for UiDrawList::Append to merge.
    emit({0, 0}, nullptr, true);
}

} // namespace engine
