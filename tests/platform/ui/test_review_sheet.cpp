// The store's review sheet: over everything, it takes every pointer; Submit waits for a star; "Not now"
// answers at once, Submit after the thank-you line.
#include "UiTestKit.h"

#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ReviewSheet.h"
#include "platform/ui/UiAutomation.h"

using namespace engine;
using namespace engine::test;

namespace {

class ReviewSheetTest : public UiTest {
protected:
    void Show() {
        ASSERT_TRUE(
            ReviewSheet::Instance().ShowReviewSheet({"Spokes", "Keldrin Games"}, [this](int s) { answer = s; }));
        Frame();
    }
    void Run(double s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i)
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
    UiAutomation::Press(Path("Stars/Star4"));
    EXPECT_EQ(ReviewSheet::Instance().chosenStars(), 4);
    UiAutomation::Press(Path("Buttons/Submit"));
    Run(ReviewSheet::kThanksSeconds - 0.2);
    EXPECT_FALSE(answer); // the thank-you line first
    EXPECT_TRUE(UiAutomation::Find("/ReviewSheet/Sheet/Body/Thanks"));
    Run(0.3);
    EXPECT_EQ(answer, 4);
    Frame();
    EXPECT_FALSE(ReviewSheet::Instance().sheet());
    UiAutomation::Press(game);
    EXPECT_EQ(gameTaps, 1);
}

TEST_F(ReviewSheetTest, NotNowAnswersNoStarsAtOnce) {
    Show();
    UiAutomation::Press(Path("Stars/Star5"));
    ASSERT_TRUE(UiAutomation::Press(Path("Buttons/NotNow")));
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(ReviewSheet::Instance().ReviewSheetShowing());
}

TEST_F(ReviewSheetTest, ASheetTakenAwayWithTheWorldStillAnswers) {
    Show();
    world.reset();
    EXPECT_EQ(answer, 0);
}

} // namespace
