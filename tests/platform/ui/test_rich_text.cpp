// Rich text: colour spans, sprite tags and malformed tags shown as written; label layout basics.
#include "UiTestKit.h"

#include "platform/ui/RichText.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

using namespace engine;
using namespace engine::test;

namespace {

TextRun Plain(const char* t) { return {t}; }
// The fields are text, sprite index, a flag for having a colour, and the colour. Index -1 stands
// for no sprite.
TextRun Coloured(const char* t, Color c) { return {t, -1, true, c}; }
TextRun SpriteRun(int n) { return {"", n}; }

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};
constexpr Color kGold{1, 0xCC / 255.0f, 0, 1};

struct Case {
    const char* text;
    std::vector<TextRun> runs;
};

} // namespace

TEST(RichText, ParsesColourSpansSpriteTagsAndKeepsMalformedTagsLiteral) {
    // Nested colours work as a stack: after the inner close in the red and blue case, "c" is red
    // again. Names ignore case and may be quoted, and eight hex digits carry alpha, so 80 gives
    // 128 / 255. A rejected tag merges with the text around it into one run, and its closing tag
    // stays literal too, as no span is open.
    const Case cases[] = {
        {"plain", {Plain("plain")}},
        {"", {}},
        {"<sprite=0> 1.2k", {SpriteRun(0), Plain(" 1.2k")}},
        {"Ad in <color=green>2.5s</color>", {Plain("Ad in "), Coloured("2.5s", kGreen)}},
        {"<color=#FFCC00>+219</color><sprite=0>", {Coloured("+219", kGold), SpriteRun(0)}},
        {"<color=#ff000080>half</color>", {Coloured("half", Color(1, 0, 0, 128 / 255.0f))}},
        {"<color=\"blue\">q</color>", {Coloured("q", kBlue)}},
        {"<color=red>a<color=blue>b</color>c</color>d",
         {Coloured("a", kRed), Coloured("b", kBlue), Coloured("c", kRed), Plain("d")}},
        {"<color=red>runs to the end", {Coloured("runs to the end", kRed)}},
        {"<color=RED>caps</color>", {Coloured("caps", kRed)}},
        // Malformed: shown as written.
        {"<color=chartreuse>x</color>", {Plain("<color=chartreuse>x</color>")}},
        {"<color=#12345>x", {Plain("<color=#12345>x")}},
        {"</color>stray", {Plain("</color>stray")}},
        {"<sprite=x> 5", {Plain("<sprite=x> 5")}},
        {"<sprite=99>", {Plain("<sprite=99>")}},
        {"<sprite=-1>", {Plain("<sprite=-1>")}},
        {"a < b > c", {Plain("a < b > c")}},
        {"unclosed <color=red", {Plain("unclosed <color=red")}},
        {"<b>bold</b>", {Plain("<b>bold</b>")}},
        {"<<sprite=1>", {Plain("<"), SpriteRun(1)}},
        {"<color=<red>>x", {Plain("<color=<red>>x")}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The sprite count is the limit for tag indices: 0 and 1 are accepted, while 99 and -1
        // leave the tag as text.
        EXPECT_EQ(ParseRichText(c.text, SpriteLibrary::InlineCount()), c.runs);
    }
    // Sprites vanish without a placeholder, but the space after the tag stays.
    EXPECT_EQ(StripRichText("<sprite=0> <color=red>12</color>k"), " 12k");
}

class Label : public UiTest {};

TEST_F(Label, WrapsWordsInsideItsWidthAndAlignsThem) {
    auto& go = MakeRect("Label", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 600}});
    auto& t = go.AddComponent<Text>();
    t.fontSize = 50;
    t.SetText("Tap and hold to ride faster");
    // Glyph boxes are in canvas units around the rectangle's centre, so a 400-unit width allows x
    // from -200 to 200. The extra half unit is tolerance.
    TextPlacement one = t.Layout(0.5f);
    EXPECT_GT(one.lineCount, 1);
    EXPECT_LE(one.size.x, 400.5f);
    for (auto& g : one.glyphs) {
        EXPECT_GE(g.box.xMin(), -200.5f);
        EXPECT_LE(g.box.xMax(), 200.5f);
    }
    t.wrap = false;
    EXPECT_EQ(t.Layout(0.5f).lineCount, 1);
    EXPECT_GT(t.Layout(0.5f).size.x, 400);

    // Right alignment puts the line's end at the rectangle's right edge; upper puts it at the top.
    t.SetText("1st");
    t.alignment = TextAnchor::UpperRight;
    TextPlacement right = t.Layout(0.5f);
    // The starting values lie far below any glyph, so the first one replaces them. The 600-unit
    // height puts the top at 300, and the highest glyph must come within one font size, 50, of it.
    float maxX = -1e9f, maxY = -1e9f;
    for (auto& g : right.glyphs)
        maxX = std::max(maxX, g.box.xMax()), maxY = std::max(maxY, g.box.yMax());
    EXPECT_NEAR(maxX, 200, 4);
    EXPECT_LE(maxY, 300.01f);
    EXPECT_GT(maxY, 300 - 50);
}

TEST_F(Label, InlineSpriteSitsInTheLineAtTextHeight) {
    auto& go = MakeRect("Coins", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100}});
    auto& t = go.AddComponent<Text>();
    t.fontSize = 60;
    t.alignment = TextAnchor::MiddleLeft;
    t.SetText("<sprite=0> 1.2k");
    TextPlacement p = t.Layout(0.5f);
    ASSERT_FALSE(p.glyphs.empty());
    const auto& coin = p.glyphs.front();
    EXPECT_EQ(coin.sprite, 0);
    // The sprite's box is 0.95 of the font size, here 57 units. Its left edge is at -300, half of
    // the 600-unit width.
    EXPECT_NEAR(coin.box.height, 60 * 0.95f, 1);
    EXPECT_NEAR(coin.box.xMin(), -300, 3);
    // "1.2k": four glyphs after the coin, all to its right.
    ASSERT_EQ(p.glyphs.size(), 5u);
    for (size_t i = 1; i < p.glyphs.size(); ++i) {
        EXPECT_EQ(p.glyphs[i].sprite, -1);
        EXPECT_GT(p.glyphs[i].box.xMin(), coin.box.xMax());
    }
    t.richText = false;
    // Ten characters of tag plus the four of "1.2k" make 14 glyphs; with the tag parsed there were
    // 5.
    EXPECT_GT(t.Layout(0.5f).glyphs.size(), 10u); // the tag itself, as letters
}

// A best-fit label that had to shrink draws its letters from the atlas of the size it was laid out at: the
// quads' texture coordinates are that atlas's, and another size's atlas shows other letters.
TEST_F(Label, BestFitDrawsFromTheAtlasOfTheSizeItShrankTo) {
    auto& go = MakeRect("Popup", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 80}});
    auto& t = go.AddComponent<Text>();
    t.fontSize = 62;
    t.bestFit = true;
    t.minFontSize = 20;
    t.wrap = false;
    t.SetText("KNOCKED DOWN!");
    const float scale = canvas->scaleFactor();
    const TextPlacement& p = t.Layout(scale);
    // Without shrinking, both sizes would share an atlas and the comparison at the end would prove
    // nothing.
    ASSERT_LT(p.fontSize, t.fontSize) << "the text should not fit at its own size";
    UiMeshBuilder mesh;
    t.Populate(mesh, UiBuildContext{scale});
    ASSERT_FALSE(mesh.quads.empty());
    auto atlasAt = [&](float size) {
        // The atlas is chosen by whole pixels: size times canvas scale, rounded and at least 4. At
        // scale 0.5, size 62 gives 31 pixels. Comparing pointers relies on the same size, weight
        // and face returning the same atlas.
        const int px = std::max(4, static_cast<int>(std::lround(size * scale)));
        auto font = Font::Default(static_cast<float>(px), t.bold, t.face);
        return font ? font->atlas().get() : nullptr;
    };
    // Two different font sizes can round to the same pixel size, so this makes sure the atlases
    // really differ before the quads are checked.
    ASSERT_NE(atlasAt(p.fontSize), atlasAt(t.fontSize));
    for (const auto& q : mesh.quads)
        EXPECT_EQ(q.texture, atlasAt(p.fontSize));
}
