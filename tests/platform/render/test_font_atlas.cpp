// Glyph atlases made lazily: no pixels until a laid-out glyph is drawn, and then the same atlas
// stb_truetype's one-call packing makes.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Font.h"
#include "platform/render/StbHeaders.h"

using namespace engine;

namespace {

// Checks a font's atlas in two ways: when glyph pixels appear, and whether the result matches a
// reference. The first test watches the glyph count, the painted pixels and the texture version
// around calls to Layout and atlas. The second builds the reference with stb_truetype in a
// one-byte-per-pixel bitmap, then lays out the characters the face has and compares advances,
// quads, texture coordinates and finally pixels. Laying out must come before the atlas is fetched,
// because only glyphs that were laid out get drawn into it.
const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kHeight = 37; // a size no other test shares

// Encodes one code point as UTF-8 in groups of six bits. There is no four-byte branch, so callers
// must stay below 0x10000; the ranges used here end at 0xFFFD.
std::string Utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // For 0x20AC the three bytes come out as E2, 82, AC.
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Counts the pixels with non-zero alpha rather than adding up alpha values: it starts at byte 3 of
// the RGBA data and steps by 4.
int AlphaSum(const Texture2D& t) {
    int sum = 0;
    for (size_t i = 3; i < t.pixels().size(); i += 4)
        sum += t.pixels()[i] ? 1 : 0;
    return sum;
}

TEST(FontAtlas, GlyphsGetPixelsWhenFirstDrawnNotWhenLoadedOrMeasured) {
    auto font = Font::Load(kFace, kHeight);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->rasterisedGlyphs(), 0);
    font->MeasureWidth("Hi there");
    font->Layout("Hi there");
    EXPECT_EQ(font->rasterisedGlyphs(), 0) << "laying out draws nothing yet";
    // The first atlas() call after Layout draws the waiting glyphs, which is why the count goes
    // from 0 to 6 only here.
    EXPECT_EQ(AlphaSum(*font->atlas()), AlphaSum(*font->atlas())); // fetching twice adds nothing
    EXPECT_EQ(font->rasterisedGlyphs(), 6) << "H i t h e r: the space has no pixels, repeats count once";
    const int painted = AlphaSum(*font->atlas());
    EXPECT_GT(painted, 0);
    const uint64_t version = font->atlas()->version();
    font->Layout("there");
    EXPECT_EQ(font->atlas()->version(), version) << "no new glyph, no new upload";
    font->Layout("!");
    // This fetch also draws the new glyph, so it has to come before the count of 7 is checked.
    EXPECT_GT(font->atlas()->version(), version);
    EXPECT_EQ(font->rasterisedGlyphs(), 7);
    EXPECT_GT(AlphaSum(*font->atlas()), painted);
}

// The glyph set and packing the font has always used, done the eager way by stb itself.
TEST(FontAtlas, DrawingEveryGlyphGivesStbsEagerAtlasAndQuads) {
    struct Range {
        uint32_t first, count;
    };
    // Each entry is a first code point and a count, so {32, 95} runs to 126. The order matters:
    // the ranges are packed one after another into the same bitmap, and earlier ones take their
    // places first.
    const Range ranges[] = {{32, 95},    {160, 96},   {0x2013, 20}, {0x20AC, 1},
                            {0x2190, 4}, {0x2605, 2}, {0x2713, 2},  {0xFFFD, 1}};
    std::string bytes;
    {
        FILE* f = std::fopen(kFace, "rb");
        ASSERT_TRUE(f);
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.append(buf, n);
        std::fclose(f);
    }
    const auto* ttf = reinterpret_cast<const unsigned char*>(bytes.data());
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, ttf, 0));
    int size = 256;
    std::vector<unsigned char> bitmap;
    std::vector<std::vector<stbtt_packedchar>> packed;
    // Tries 256, 512 and so on up to 4096 until every range fits. Each try starts from a cleared
    // bitmap and empty boxes, so nothing of a failed try is left in the reference.
    for (;; size *= 2) {
        ASSERT_LE(size, 4096);
        bitmap.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
        stbtt_pack_context pc;
        ASSERT_TRUE(stbtt_PackBegin(&pc, bitmap.data(), size, size, 0, 2, nullptr));
        stbtt_PackSetOversampling(&pc, 1, 1);
        packed.clear();
        bool ok = true;
        for (auto& r : ranges) {
            packed.emplace_back(r.count);
            ok = ok && stbtt_PackFontRange(&pc, ttf, 0, kHeight, static_cast<int>(r.first), static_cast<int>(r.count),
                                           packed.back().data());
        }
        // Ends the packing before the break, so the context is released on failed tries as well.
        stbtt_PackEnd(&pc);
        if (ok) break;
    }
    // The eager way also drew the missing-glyph box of each range, which no text ever shows.
    for (size_t ri = 0; ri < std::size(ranges); ++ri)
        for (uint32_t i = 0; i < ranges[ri].count; ++i)
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(ranges[ri].first + i)) == 0) {
                // x1 and y1 are exclusive. Clearing the box leaves only glyphs the face really
                // has, which is all the font's own atlas will hold.
                const auto& p = packed[ri][i];
                for (int y = p.y0; y < p.y1; ++y)
                    for (int x = p.x0; x < p.x1; ++x)
                        bitmap[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = 0;
            }

    auto font = Font::Load(kFace, kHeight);
    ASSERT_TRUE(font);
    const size_t side = static_cast<size_t>(size);
    const float s = static_cast<float>(size);
    for (size_t ri = 0; ri < std::size(ranges); ++ri)
        for (uint32_t i = 0; i < ranges[ri].count; ++i) {
            const uint32_t cp = ranges[ri].first + i;
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
            const auto& p = packed[ri][i];
            EXPECT_FLOAT_EQ(font->Advance(cp), p.xadvance) << cp;
            TextLayout l = font->Layout(Utf8(cp));
            if (p.x1 == p.x0) { // no pixels (a space)
                EXPECT_TRUE(l.quads.empty()) << cp;
                continue;
            }
            ASSERT_EQ(l.quads.size(), 1u) << cp;
            const GlyphQuad& q = l.quads.front();
            EXPECT_EQ(q.min.x, p.xoff) << cp;
            EXPECT_EQ(q.max.x, p.xoff2) << cp;
            // Layout hangs the line from its top: the baseline sits at -ascent.
            EXPECT_EQ(q.min.y, -p.yoff2 + -font->ascent()) << cp;
            // stb counts y downwards from the baseline and the quads count upwards, so the signs
            // flip and top and bottom swap. With ascent 30, yoff -20 and yoff2 5, the quad runs
            // from -35 to -10.
            EXPECT_EQ(q.max.y, -p.yoff + -font->ascent()) << cp;
            EXPECT_EQ(q.uvMin, Vector2(p.x0 / s, 1 - p.y1 / s)) << cp;
            EXPECT_EQ(q.uvMax, Vector2(p.x1 / s, 1 - p.y0 / s)) << cp;
        }
    const Texture2D& atlas = *font->atlas();
    ASSERT_EQ(atlas.width(), size);
    ASSERT_EQ(atlas.height(), size);
    int differing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The texture keeps its bottom row first, so bitmap row 0 is compared with texture row
            // size - 1.
            const size_t at =
                (static_cast<size_t>(size - 1 - y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
            const uint8_t* px = atlas.pixels().data() + at;
            const bool same = px[0] == 255 && px[1] == 255 && px[2] == 255 &&
                              px[3] == bitmap[static_cast<size_t>(y) * side + static_cast<size_t>(x)];
            // Counting gives one failure for a bad atlas instead of one for each wrong pixel.
            differing += same ? 0 : 1;
        }
    EXPECT_EQ(differing, 0);
}

} // namespace
