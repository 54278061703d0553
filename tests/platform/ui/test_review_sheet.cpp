// The store's review sheet: over everything, it takes every pointer; Submit waits for a star; "Not now"
// answers at once, Submit after the thank-you line.
#include "UiTestKit.h"

#include <cmath>
#include <optional>

#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ReviewSheet.h"
#include "platform/ui/UiAutomation.h"

using namespace engine;
using namespace engine::test;

namespace {

// The answer is optional because 0 is a real answer, given when the sheet closes without a rating.
// An empty value means the callback has not run yet.
class ReviewSheetTest : public UiTest {
protected:
    // The frame after the call gives the sheet its first update and layout before a test looks up
    // its buttons by path.
    void Show() {
        ASSERT_TRUE(
            ReviewSheet::Instance().ShowReviewSheet({"Spokes", "Keldrin Games"}, [this](int s) { answer = s; }));
        Frame();
    }
    void Run(double s) {
        // Seconds become frames at 60 a second. Rounding keeps a product just under a whole number
        // from losing a frame.
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i)
            Frame();
    }
    static std::string Path(const std::string& rest) { return "/ReviewSheet/Sheet/Body/Form/" + rest; }
    std::optional<int> answer;
};

TEST_F(ReviewSheetTest, ItCoversTheGameAndSubmitWaitsForAStar) {
    // A game button in the upper part of the screen, above the sheet.
    auto& game = MakeRect("GameButton", *canvasObject, {{0.5f, 1}, {0.5f, 1}, {0, -300}, {1080, 500}});
    game.AddComponent<Image>();
    int gameTaps = 0;
    game.AddComponent<Button>().onClick.AddListener([&] { ++gameTaps; });
    Show();
    EXPECT_FALSE(ReviewSheet::Instance().ShowReviewSheet({"Spokes", ""}, [](int) {})); // one at a time
    // The backdrop takes a finger anywhere above the sheet.
    UiAutomation::Press(game);
    EXPECT_EQ(gameTaps, 0);

    UiAutomation::Press(Path("Buttons/Submit"));
    Run(2);
    EXPECT_FALSE(answer);
    UiAutomation::Press(Path("Stars/Star2"));
    // A later star replaces the earlier one, so the choice is 4 and not 2.
    UiAutomation::Press(Path("Stars/Star4"));
    EXPECT_EQ(ReviewSheet::Instance().chosenStars(), 4);
    UiAutomation::Press(Path("Buttons/Submit"));
    // This stops 12 frames short of the end of the thank-you line. The 18 frames run below then
    // pass it by 6, so the answer must arrive in between.
    Run(ReviewSheet::kThanksSeconds - 0.2);
    EXPECT_FALSE(answer); // the thank-you line first
    EXPECT_TRUE(UiAutomation::Find("/ReviewSheet/Sheet/Body/Thanks"));
    Run(0.3);
    EXPECT_EQ(answer, 4);
    // The answer comes before the sheet is checked as gone; one more frame lies between the two.
    // After that the game's button gets its taps again.
    Frame();
    EXPECT_FALSE(ReviewSheet::Instance().sheet());
    UiAutomation::Press(game);
    EXPECT_EQ(gameTaps, 1);
}

TEST_F(ReviewSheetTest, NotNowAnswersNoStarsAtOnce) {
    Show();
    UiAutomation::Press(Path("Stars/Star5"));
    // No frame runs between this press and the check, so the answer must come from within the
    // press. It is 0 even though star 5 was chosen.
    ASSERT_TRUE(UiAutomation::Press(Path("Buttons/NotNow")));
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(ReviewSheet::Instance().ReviewSheetShowing());
}

TEST_F(ReviewSheetTest, ASheetTakenAwayWithTheWorldStillAnswers) {
    Show();
    // Destroying the world takes the sheet with it, and the callback must still run so that its
    // caller is not left waiting.
    world.reset();
    EXPECT_EQ(answer, 0);
}

// Drawn: the game above the sheet is dimmed, the sheet itself is white, a chosen star is the store's green.
class ReviewSheetDrawn : public ReviewSheetTest {
public:
    // The display opens before the world, so that the canvas can take its size. A failed open is
    // fatal, and the framework then skips the test body.
    void SetUp() override {
        RenderSettings::Reset();
        DisplayOptions o;
        o.width = 540;
        o.height = 960;
        o.headless = true;
        o.needPixels = true;
        ASSERT_TRUE(Display::Open(o)) << "the SDL offscreen driver (EGL) is needed for the picture";
        UiTest::SetUp();
        Open(Display::width(), Display::height());
        auto& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        auto& c = cam.AddComponent<Camera>();
        c.clearFlags = CameraClearFlags::SolidColor;
        world->GetSystem<RenderSystem>();
    }
    void TearDown() override {
        UiTest::TearDown();
        Display::Close();
        RenderSettings::Reset();
    }
    Color At(int x, int yFromTop) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(Display::ReadPixels(px, w, h));
        // Rows run from the top with four bytes to a pixel: at width 540, (270, 100) starts at
        // byte (54000 + 270) * 4 = 217080. The point must lie inside the picture.
        const size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
    }
};

TEST_F(ReviewSheetDrawn, TheGameIsDimmedAboveAWhiteSheet) {
    auto& game = MakeRect("Game", *canvasObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    // With a white game behind it, the colour read above the sheet is the share of light the
    // backdrop lets through, about 0.4.
    game.AddComponent<Image>().color = Color::White();
    Show();
    UiAutomation::Press(Path("Stars/Star1"));
    Frame();
    Frame();
    const Color above = At(270, 100);
    EXPECT_NEAR(above.r, 0.4f, 0.05f);
    const Color sheet = At(20, 960 - 40);
    EXPECT_GT(sheet.r, 0.95f);
    EXPECT_TRUE(Display::SaveScreenshot(std::string(SPOKES_BINARY_DIR) + "/ui_review_sheet.png"));
}

} // namespace
