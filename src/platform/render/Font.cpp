// Font: stb_truetype lives here (its one implementation unit): atlas packing and text layout.
#include "platform/render/Font.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include "platform/render/StbHeaders.h"

namespace engine {

// Loads a TrueType face, gives each available glyph a place in one atlas, and lays UTF-8 text out
// as quads that point into it. Load measures and packs the boxes but draws no glyph. Layout finds
// glyphs, moves a pen along the line, and queues each glyph it meets for the first time. The next
// call to atlas() rasterises that queue into the reserved slots, so text has to be laid out before
// the atlas is fetched to draw it. The queue, the per-glyph flags and the pixel scratch change
// inside const methods, so one font must not be used from several threads at once without a lock.
struct Font::Info {
    stbtt_fontinfo face;
};

// Defined here because destroying the unique_ptr needs the full Info type, which the header only
// declares.
Font::~Font() = default;

namespace {
const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* kCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
const char* kCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* kMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// Latin text, the usual punctuation, and the signs the interface uses.
struct Range {
    uint32_t first, count;
};
// Each entry is a first code point and a count, so {0x2013, 20} runs up to 0x2026. Load walks this
// table twice and matches rectangles to code points by position, so both walks must use the same
// order.
constexpr Range kRanges[] = {{32, 95},    {160, 96},   {0x2013, 20}, {0x20AC, 1},
                             {0x2190, 4}, {0x2605, 2}, {0x2713, 2},  {0xFFFD, 1}};
} // namespace

std::shared_ptr<Font> Font::Load(const std::string& path, float pixelHeight) {
    std::string bytes;
    if (!ReadFileText(path, bytes)) {
        Log::Error("render", path + ": font not found");
        return nullptr;
    }
    std::shared_ptr<Font> f(new Font());
    f->ttf_.assign(bytes.begin(), bytes.end());
    f->info_ = std::make_unique<Info>();
    // The face keeps a pointer into ttf_ instead of a copy. The bytes must stay unchanged at the
    // same address for as long as glyphs are measured or drawn.
    if (!stbtt_InitFont(&f->info_->face, f->ttf_.data(), stbtt_GetFontOffsetForIndex(f->ttf_.data(), 0))) {
        Log::Error("render", path + ": not a TrueType font");
        return nullptr;
    }
    f->pixelHeight_ = pixelHeight;
    // The scale makes ascent minus descent equal pixelHeight. With 1500 and -500 font units at 64
    // px it is 0.032, giving an ascent of 48 and a descent of -16.
    f->scale_ = stbtt_ScaleForPixelHeight(&f->info_->face, pixelHeight);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->face, &asc, &desc, &gap);
    f->ascent_ = static_cast<float>(asc) * f->scale_;
    f->descent_ = static_cast<float>(desc) * f->scale_;
    f->lineGap_ = static_cast<float>(gap) * f->scale_;

    // Grow the atlas until every glyph's slot fits. Only the boxes are measured here; stb's packer
    // places them exactly as its one-call packing would, and the pixels wait for the first draw.
    constexpr int kPadding = 2;
    const stbtt_fontinfo& face = f->info_->face;
    // Tries 256, 512, 1024, 2048 and 4096 in turn and packs from scratch each time, so the
    // smallest square that holds every range wins.
    for (int size = 256; size <= 4096; size *= 2) {
        stbtt_pack_context pc;
        // The null pixel pointer makes this a packing run only, with no bitmap to clear or fill.
        if (!stbtt_PackBegin(&pc, nullptr, size, size, 0, kPadding, nullptr)) continue;
        stbtt_PackSetOversampling(&pc, 1, 1);
        std::vector<std::vector<stbrp_rect>> rects;
        bool ok = true;
        for (auto& r : kRanges) {
            stbtt_pack_range range{};
            range.font_size = pixelHeight;
            range.first_unicode_codepoint_in_range = static_cast<int>(r.first);
            range.num_chars = static_cast<int>(r.count);
            rects.emplace_back(r.count);
            // One range at a time, as separate packing calls would: the missing glyph's box is
            // placed once per range.
            const int n = stbtt_PackFontRangesGatherRects(&pc, &face, &range, 1, rects.back().data());
            stbtt_PackFontRangesPackRects(&pc, rects.back().data(), n);
            for (const stbrp_rect& rect : rects.back())
                ok = ok && rect.was_packed;
        }
        stbtt_PackEnd(&pc);
        if (!ok) continue;
        const float s = static_cast<float>(size);
        const float scale = f->scale_;
        for (size_t ri = 0; ri < std::size(kRanges); ++ri)
            for (uint32_t i = 0; i < kRanges[ri].count; ++i) {
                const uint32_t cp = kRanges[ri].first + i;
                const int index = stbtt_FindGlyphIndex(&face, static_cast<int>(cp));
                // A glyph the face lacks gets no entry, so Find falls back to '?'. The space is
                // kept even then, because Layout needs its advance to move the pen and to break
                // lines.
                if (cp != 32 && index == 0) continue;
                const stbrp_rect& r = rects[ri][i];
                if (r.w == 0 || r.h == 0) continue;
                int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                stbtt_GetGlyphHMetrics(&face, index, &advance, &lsb);
                stbtt_GetGlyphBitmapBox(&face, index, scale, scale, &x0, &y0, &x1, &y1);
                Glyph g{};
                g.slotX = r.x + kPadding; // the padding sits on the left and top
                g.slotY = r.y + kPadding;
                // The packed box includes the padding. A space has an empty bitmap, so its box is
                // 2 wide and the slot width becomes 0, which later keeps it out of the raster
                // queue.
                g.slotW = r.w - kPadding;
                g.slotH = r.h - kPadding;
                g.index = index;
                // The atlas texture runs bottom to top, so v flips.
                g.x0 = static_cast<float>(x0);
                // stb measures y downwards from the baseline and the quad measures it upwards. A
                // box with y0 = -40 and a slot height of 50 gives a quad from -10 to 40.
                g.y0 = -static_cast<float>(y0 + g.slotH);
                g.x1 = static_cast<float>(x0 + g.slotW);
                g.y1 = -static_cast<float>(y0);
                g.u0 = static_cast<float>(g.slotX) / s;
                // In a 256 atlas, a slot at y 2 with height 50 gets v from 1 - 52/256 = 0.797 to 1
                // - 2/256 = 0.992.
                g.v0 = 1 - static_cast<float>(g.slotY + g.slotH) / s;
                g.u1 = static_cast<float>(g.slotX + g.slotW) / s;
                g.v1 = 1 - static_cast<float>(g.slotY) / s;
                g.advance = scale * static_cast<float>(advance);
                f->glyphs_[cp] = g;
            }
        auto atlas = std::make_shared<Texture2D>();
        atlas->Resize(size, size);
        auto& px = atlas->pixels(); // white, clear until a glyph is drawn in
        for (size_t i = 0; i < px.size(); i += 4)
            px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
        atlas->wrapMode = WrapMode::Clamp;
        atlas->SetName("font-atlas");
        atlas->Apply();
        f->atlas_ = atlas;
        return f;
    }
    Log::Error("render", path + ": glyphs do not fit a 4096 atlas at " + std::to_string(pixelHeight) + " px");
    return nullptr;
}

const std::shared_ptr<Texture2D>& Font::atlas() const {
    // With nothing newly laid out the atlas is returned untouched, so fetching it every frame
    // costs no raster work and no new upload.
    if (due_.empty()) return atlas_;
    const int size = atlas_->width();
    auto& px = atlas_->pixels();
    for (const Glyph* g : due_) {
        const size_t w = static_cast<size_t>(g->slotW), h = static_cast<size_t>(g->slotH);
        // The scratch is cleared for every glyph because it is reused and slot sizes differ.
        scratch_.assign(w * h, 0);
        stbtt_MakeGlyphBitmapSubpixel(&info_->face, scratch_.data(), g->slotW, g->slotH, g->slotW, scale_, scale_, 0, 0,
                                      g->index);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                // Slot rows run down and texture rows run up. In a 256 atlas with the slot at y 2,
                // the glyph's first row lands in texture row 253. Only alpha is written, so the
                // colour stays white for tinting.
                const size_t row = static_cast<size_t>(size - 1 - g->slotY) - y;
                px[(row * static_cast<size_t>(size) + static_cast<size_t>(g->slotX) + x) * 4 + 3] = scratch_[y * w + x];
            }
        g->rasterised = true;
        ++rasterised_;
    }
    due_.clear();
    // One Apply covers the whole batch of glyphs, so the texture is marked changed once instead of
    // once per glyph.
    atlas_->Apply();
    return atlas_;
}

std::shared_ptr<Font> Font::Default(float pixelHeight, bool bold, Face face) {
    static std::map<std::tuple<int, bool, Face>, std::shared_ptr<Font>> cache;
    // The height is cut to whole pixels and the font is loaded at that size, so 64.7 and 64 share
    // one entry. A failed load leaves the slot null, and the next call tries again.
    auto key = std::make_tuple(static_cast<int>(pixelHeight), bold, face);
    auto& slot = cache[key];
    if (slot) return slot;
    const char* path = bold ? kDefaultBold : kDefaultFont;
    if (face == Face::Condensed) path = bold ? kCondensedBold : kCondensed;
    if (face == Face::Mono) path = bold ? kMonoBold : kMono;
    slot = Load(path, static_cast<float>(std::get<0>(key)));
    return slot;
}

// The caller must make sure i is below the text's size, because the first byte is read without a
// check. i moves on by at least one byte, so a loop over the text always ends.
uint32_t Font::DecodeUtf8(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c >= 0xF8) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC that leaves 2, and the two
    // following bytes build 0x82 and then 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A byte that does not continue the sequence is left unread, so it is decoded as the start
        // of the next character.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// Returns the glyph, else that of '?', else null. The pointers stay valid because the map is
// filled only in Load and its nodes do not move.
const Font::Glyph* Font::Find(uint32_t cp) const {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return &it->second;
    if (auto it = glyphs_.find('?'); it != glyphs_.end()) return &it->second;
    return nullptr;
}

// The wanted flag is never reset, so a glyph enters the queue once in the font's life. Glyphs
// without a bitmap are flagged but not queued.
void Font::Want(const Glyph& g) const {
    if (g.wanted) return;
    g.wanted = true;
    if (g.slotW > 0 && g.slotH > 0) due_.push_back(&g);
}

float Font::Advance(uint32_t cp) const {
    const Glyph* g = Find(cp);
    return g ? g->advance : 0;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->face, static_cast<int>(a), static_cast<int>(b))) *
           scale_;
}

float Font::MeasureWidth(std::string_view text) const {
    auto l = Layout(text);
    return l.size.x;
}

// Works in two passes. The first places quads on a baseline at 0 and records where lines start and
// how wide they are. The second shifts each line by its alignment and depth, which needs the
// widest line. Empty text still counts as one line.
TextLayout Font::Layout(std::string_view text, const TextLayoutOptions& opt) const {
    struct Line {
        size_t firstQuad;
        float width;
    };
    TextLayout out;
    std::vector<Line> lines{{0, 0}};
    float penX = 0;
    uint32_t prev = 0;
    size_t wordQuad = SIZE_MAX; // first quad of the word after the last space on this line
    float widthAtBreak = 0, wordStartX = 0;
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        uint32_t cp = DecodeUtf8(text, i);
        if (cp == '\r') continue;
        if (cp == '\n') {
            lines.back().width = penX;
            lines.push_back({out.quads.size(), 0});
            penX = 0;
            prev = 0;
            wordQuad = SIZE_MAX;
            continue;
        }
        const Glyph* g = Find(cp);
        if (!g) continue;
        if (prev) penX += Kerning(prev, cp);
        // A word moves only if a space came before it on this line, so a single word wider than
        // maxWidth runs over. With maxWidth 100, the pen at 90 and a right edge of 12, a word that
        // began at 70 shifts left by 70 and the pen goes to 20.
        if (opt.maxWidth > 0 && cp != ' ' && penX + g->x1 > opt.maxWidth && wordQuad != SIZE_MAX) {
            // Carry the current word onto a new line.
            lines.back().width = widthAtBreak;
            lines.push_back({wordQuad, 0});
            for (size_t q = wordQuad; q < out.quads.size(); ++q) {
                out.quads[q].min.x -= wordStartX;
                out.quads[q].max.x -= wordStartX;
            }
            penX -= wordStartX;
            wordQuad = SIZE_MAX;
        }
        if (cp == ' ') {
            // The width is noted before the space, so a space at a wrap does not count towards the
            // line when it is centred or set right.
            widthAtBreak = penX;
            wordStartX = penX + g->advance;
            wordQuad = out.quads.size();
        } else if (g->x1 > g->x0) {
            Want(*g);
            out.quads.push_back({{penX + g->x0, g->y0}, {penX + g->x1, g->y1}, {g->u0, g->v0}, {g->u1, g->v1}, at});
        }
        penX += g->advance;
        prev = cp;
    }
    lines.back().width = penX;

    const float lineStep = lineHeight() * opt.lineSpacing;
    for (auto& l : lines)
        out.size.x = std::max(out.size.x, l.width);
    out.lineCount = static_cast<int>(lines.size());
    // The first line takes the plain line height and only the steps between lines are scaled:
    // three lines of 20 at spacing 1.5 give 20 + 2 * 30 = 80.
    out.size.y = lineHeight() + lineStep * static_cast<float>(lines.size() - 1);
    for (size_t li = 0; li < lines.size(); ++li) {
        size_t end = li + 1 < lines.size() ? lines[li + 1].firstQuad : out.quads.size();
        float dx = 0;
        if (opt.alignment == TextAlignment::Center) dx = (out.size.x - lines[li].width) * 0.5f;
        if (opt.alignment == TextAlignment::Right) dx = out.size.x - lines[li].width;
        // The block's top is y = 0, so the first baseline sits one ascent below it.
        float baseline = -ascent_ - lineStep * static_cast<float>(li);
        for (size_t q = lines[li].firstQuad; q < end; ++q) {
            out.quads[q].min += Vector2(dx, baseline);
            out.quads[q].max += Vector2(dx, baseline);
        }
    }
    return out;
}

} // namespace engine
