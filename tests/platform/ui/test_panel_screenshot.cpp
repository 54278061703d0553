// A finished-looking panel (title, coin amount, half-filled bar, two buttons, star row) drawn off screen at 540 x 960.
#include "UiTestKit.h"

#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAutomation.h"

using namespace engine;
using namespace engine::test;

namespace {

// Builds a popup from images, texts and buttons, renders it off screen, saves it as a PNG and
// checks a few pixels and a button press. Hex turns 0xRRGGBB into colour fractions, and Panel,
// Label, Shadow and GameButton put the matching components on rectangles. The fixture opens a
// headless display before the world and closes it after. BuildPanel relies on creation order,
// because later siblings are drawn over earlier ones. Positions are in canvas units, two to a
// screen pixel at 540 x 960.
constexpr Color Hex(uint32_t rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

// Returns the image so the caller can go on to change its type or stop it from taking taps.
Image& Panel(GameObject& go, Color c, float radius) {
    auto& img = go.AddComponent<Image>();
    img.color = c;
    img.cornerRadius = radius;
    return img;
}

Text& Label(GameObject& go, const std::string& s, float size, Color c = Color::White()) {
    auto& t = go.AddComponent<Text>();
    t.SetText(s);
    t.fontSize = size;
    t.color = c;
    // Text lies over buttons and panels, so it must let taps through to the image below.
    t.raycastTarget = false;
    return t;
}

// A drop shadow under a card: the soft sprite, nine-sliced, a little lower.
void Shadow(GameObject& parent, Vector2 size, Vector2 at, float alpha) {
    // 60 units larger than the card, so the soft edge shows 30 on each side, moved down by 14.
    auto& s = MakeRect("Shadow", parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, at + Vector2(0, -14), size + Vector2(60, 60)});
    auto& img = s.AddComponent<Image>();
    img.SetSprite(sprites::kSoft);
    img.type = Image::Type::Sliced;
    img.pixelsPerUnitMultiplier = 0.8f;
    img.color = Color(0, 0, 0, alpha);
    img.raycastTarget = false;
}

// A chunky mobile button: a darker base under a bright face, with a label.
GameObject& GameButton(GameObject& parent, const char* name, Vector2 at, Vector2 size, Color face, Color base,
                       const std::string& label) {
    auto& root = MakeRect(name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, at, size});
    // Children draw in order: the base first, the face over it.
    auto& under = MakeRect("Base", root, {{0, 0}, {1, 1}, {0, -10}, {0, 0}});
    // The base sticks out 10 units below the face. It takes no taps, so that strip does not press
    // the button.
    Panel(under, base, 44).raycastTarget = false;
    auto& faceObject = MakeRect("Face", root, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    auto& button = root.AddComponent<Button>();
    button.targetGraphic.Reset(&Panel(faceObject, face, 44)); // the face takes the tap for the button above
    // Covers the upper 45 percent of the button, less a margin. On a 640 x 150 button that is 596
    // x 47.5 units, 22 in from the top and the sides.
    auto& shine = MakeRect("Shine", root, {{0, 0.55f}, {1, 1}, {0, -12}, {-44, -20}});
    Panel(shine, Color(1, 1, 1, 0.14f), 28).raycastTarget = false;
    auto& text = MakeRect("Label", root, {{0, 0}, {1, 1}, {0, 2}, {0, 0}});
    auto& t = Label(text, label, 64);
    t.shadowColor = Color(0, 0, 0, 0.3f);
    t.shadowOffset = {0, -5};
    return root;
}

} // namespace

class PanelScreenshot : public UiTest {
public:
    void SetUp() override {
        // Render settings are global, so they are reset both before and after the test.
        RenderSettings::Reset();
        DisplayOptions o;
        o.width = 540;
        o.height = 960;
        o.headless = true;
        o.needPixels = true;
        // A fatal failure in SetUp skips the test body, so nothing tries to draw without a
        // display.
        ASSERT_TRUE(Display::Open(o)) << "the SDL offscreen driver (EGL) is needed for the screenshot";
        UiTest::SetUp();
        // UiTest::SetUp has already opened a 540 x 960 world; this replaces it with one at the
        // size the display really got.
        Open(Display::width(), Display::height());
    }
    void TearDown() override {
        // The reverse of SetUp: the world ends while the display is still open.
        UiTest::TearDown();
        Display::Close();
        RenderSettings::Reset();
    }
    // Pixel at (x, y from the top) of the last frame.
    Color At(int x, int y) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(Display::ReadPixels(px, w, h));
        // Rows count from the top and each pixel takes four bytes. The position must lie inside
        // the frame, as nothing checks it here.
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
    }

    void BuildPanel() {
        auto& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        auto& c = cam.AddComponent<Camera>();
        c.clearFlags = CameraClearFlags::SolidColor;
        c.backgroundColor = Hex(0x3A8DDE);
        world->GetSystem<RenderSystem>();

        GameObject& root = *canvasObject;
        // Dim the game behind the popup.
        auto& dim = MakeRect("Dim", root, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        dim.AddComponent<Image>().color = Color(0.05f, 0.07f, 0.15f, 0.45f);

        // Top bar with the coin balance.
        auto& pill = MakeRect("Coins", root, {{1, 1}, {1, 1}, {-40, -60}, {360, 110}, {1, 1}});
        // Half of the 110 height, which makes the ends of the pill full half circles.
        Panel(pill, Color(0.07f, 0.09f, 0.16f, 0.75f), 55);
        auto& coins = MakeRect("Amount", pill, {{0, 0}, {1, 1}, {10, 0}, {-40, 0}});
        auto& coinText = Label(coins, "<sprite=0> 1.2k", 68);
        coinText.alignment = TextAnchor::MiddleCenter;

        const Vector2 cardSize{920, 1180};
        const Vector2 cardAt{0, -60};
        // Made before the card so that it is drawn underneath.
        Shadow(root, cardSize, cardAt, 0.35f);
        auto& card = MakeRect("Card", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, cardAt, cardSize});
        Panel(card, Hex(0xFFFFFF), 64);
        // Leaves 28 units at the sides and bottom but 108 at the top, where the ribbon hangs 75
        // units into the card and its base 12 more.
        auto& inner = MakeRect("Inner", card, {{0, 0}, {1, 1}, {0, -40}, {-56, -136}});
        Panel(inner, Hex(0xEEF3FA), 44).raycastTarget = false;

        // Title ribbon across the top edge of the card.
        auto& ribbon = MakeRect("Ribbon", card, {{0.5f, 1}, {0.5f, 1}, {0, 10}, {780, 170}});
        auto& ribbonBase = MakeRect("Base", ribbon, {{0, 0}, {1, 1}, {0, -12}, {0, 0}});
        Panel(ribbonBase, Hex(0xC9461F), 56);
        auto& ribbonFace = MakeRect("Face", ribbon, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        Panel(ribbonFace, Hex(0xFF7A3D), 56);
        auto& title = MakeRect("Title", ribbon, {{0, 0}, {1, 1}, {0, 4}, {0, 0}});
        auto& t = Label(title, "LEVEL COMPLETE", 80);
        t.outlineColor = Hex(0x9E3412);
        t.outlineWidth = 4;
        t.shadowColor = Color(0.45f, 0.12f, 0.03f, 0.7f);
        t.shadowOffset = {0, -7};

        // Star row: two earned, one still to get; the middle star stands higher.
        const float xs[3] = {-230, 0, 230}, ys[3] = {300, 340, 300}, sizes[3] = {190, 240, 190};
        for (int i = 0; i < 3; ++i) {
            // The temporary string lives until the end of the whole statement, so the pointer from
            // c_str() is good for the MakeRect call.
            auto& star = MakeRect(("Star" + std::to_string(i)).c_str(), card,
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {xs[i], ys[i]}, {sizes[i], sizes[i]}});
            auto& img = star.AddComponent<Image>();
            // Stars 0 and 1 are the earned ones; the last gets another sprite and a grey tint.
            img.SetSprite(i < 2 ? sprites::kStar : sprites::kStarShape);
            img.color = i < 2 ? Color::White() : Hex(0xC5CFDD);
        }

        auto& reward = MakeRect("Reward", card, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 110}, {800, 100}});
        auto& rt = Label(reward, "<color=#3B4A63>Reward</color> <sprite=0> <color=#F29A17>+219</color>", 64);
        rt.shadowColor = Color(0, 0, 0, 0.08f);

        // Level progress: a rounded track with a half fill and its label.
        auto& track = MakeRect("Track", card, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {720, 64}});
        Panel(track, Hex(0xD3DCE8), 32).raycastTarget = false;
        auto& fill = MakeRect("Fill", track, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        auto& f = Panel(fill, Hex(0x4CD964), 32);
        // Same rectangle and radius as the track, so the fill covers it exactly and only the
        // amount decides how much of the track still shows.
        f.type = Image::Type::Filled;
        f.SetFillAmount(0.5f);
        f.raycastTarget = false;
        // Made after the fill so that the number is drawn over it, in the middle of the bar.
        auto& pct = MakeRect("Percent", track, {{0, 0}, {1, 1}, {0, 2}, {0, 0}});
        auto& pt = Label(pct, "50%", 44, Hex(0x2E3A4F));
        (void)pt;
        auto& cap = MakeRect("Caption", card, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {720, 60}});
        Label(cap, "Next skin unlocks at 100%", 40, Hex(0x6B7A90));

        GameButton(card, "Claim", {0, -230}, {640, 150}, Hex(0xFFB020), Hex(0xD3800B), "<sprite=4> CLAIM x3");
        // The test looks this button up as Card/Next, so both names have to stay as they are.
        GameButton(card, "Next", {0, -420}, {640, 150}, Hex(0x3CCB5A), Hex(0x239A3E), "NEXT");
    }
};

TEST_F(PanelScreenshot, TestPanelReadsCleanlyAt540x960) {
    BuildPanel();
    Frame();
    Frame();
    const std::string path = std::string(SPOKES_BINARY_DIR) + "/ui_test_panel.png";
    ASSERT_TRUE(Display::SaveScreenshot(path)) << path;
    std::cout << "screenshot: " << path << "\n";

    // The bar's left half is green, its right half the grey track (card centre x 270, bar at y 480 + 50).
    Color filled = At(270 - 90, 960 - (480 - 50));
    Color empty = At(270 + 90, 960 - (480 - 50));
    // The fill colour has green about 0.55 above red, while the track's two are almost equal, so
    // 0.2 tells them apart.
    EXPECT_GT(filled.g, filled.r + 0.2f);
    EXPECT_NEAR(empty.r, 0xD3 / 255.0f, 0.08f);
    EXPECT_NEAR(empty.b, 0xE8 / 255.0f, 0.08f);
    // The buttons still work on the drawn panel.
    int next = 0;
    // The listener refers to the local counter, which outlives the press below.
    UiAutomation::Find("Card/Next")->GetComponent<Button>()->onClick.AddListener([&] { ++next; });
    EXPECT_TRUE(UiAutomation::Press("Card/Next"));
    // Read with no frame in between, so the click has to arrive during Press.
    EXPECT_EQ(next, 1);
}
