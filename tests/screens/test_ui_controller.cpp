// UIController: which views a level's events show, the coins credited when the complete screen is left (once,
// or times the spinner after a claim), the boss prompt's reward, the shop button and the per-level counters.
#include "ScreensTestKit.h"

#include "flow/GlobalPrefs.h"
#include "platform/ui/Text.h"
#include "race/NpcHitUI.h"
#include "screens/NpcHitPopup.h"
#include "screens/Spinner.h"

using Keldrin::Tools::GlobalPrefs;

namespace {

class Controller : public screenstest::ScreensWorld {};

TEST_F(Controller, ADoubleTapOnNextCreditsOnceAndRaisesNextOnce) {
    MakeScreens();
    GlobalPrefs::SetTotalCash(100);
    GlobalPrefs::SetFinishMultiplier(3);
    GlobalPrefs::SetNpcHitCounter(2);
    EventManager::DoFireLevelComplete(true);
    Run(0.2);
    ASSERT_TRUE(ui->IsShown(View::Complete));
    EXPECT_EQ(GlobalPrefs::TotalLevelReward(), 697);
    // Next can be pressed before it has faded in. The second tap of a double tap reaches the controller
    // before the screen has changed.
    EXPECT_TRUE(Press("NextButton"));
    ui->Next();
    Run(0.2);
    EXPECT_EQ(Count("next"), 0) << "the load cover comes first, Next half a second later";
    EXPECT_TRUE(ui->IsShown(View::Load));
    Run(0.5);
    EXPECT_EQ(Cash(), 100 + 697);
    EXPECT_EQ(Count("next"), 1);
    EXPECT_EQ(Count("next on complete"), 1);
}

// The claim button credits the reward times the multiplier under the needle at the press, after the ad;
// Next is spent with it.
struct Claim {
    int multiplier, reward, added;
};
class MultiplierClaim : public screenstest::ScreensWorld, public ::testing::WithParamInterface<Claim> {};

TEST_P(MultiplierClaim, CreditsTheRewardTimesTheMultiplierAndSpendsNext) {
    const Claim c = GetParam();
    GlobalPrefs::SetLevelNo(5); // the claim is offered from multiplierLevel on
    MakeScreens(true);
    ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
    GlobalPrefs::SetTotalCash(1000);
    EventManager::DoFireLevelComplete(true);
    Run(0.1);
    GlobalPrefs::SetTotalLevelReward(c.reward); // what the screen stored, as if these were this level's sources
    ASSERT_TRUE(RunUntil(
        [&] { return Find("ClaimButton") && Find("ClaimButton")->GetComponent<engine::Button>()->IsInteractable(); },
        6));
    ui->GetComponentInChildren<Spinner>(true)->SetMultiplier(c.multiplier);
    ASSERT_TRUE(Press("ClaimButton"));
    EXPECT_EQ(Count("claim"), 1);
    CloseAdAsPlayer();
    Run(0.3);
    EXPECT_TRUE(Press("NextButton")) << "Next is still on screen under the load delay";
    Run(0.5);
    EXPECT_EQ(Cash(), 1000 + c.added);
    EXPECT_EQ(Count("next"), 1);
    EXPECT_TRUE(ui->IsShown(View::Load));
    Press("NextButton");
    Run(1);
    EXPECT_EQ(Cash(), 1000 + c.added);
    EXPECT_EQ(Count("next"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, MultiplierClaim,
                         ::testing::Values(Claim{3, 697, 2091}, Claim{5, 219, 1095}, Claim{2, 1533, 3066}));

TEST_F(Controller, DecliningTheBossPromptShowsTheCompleteScreenWhoseNextCreditsTheReward) {
    MakeScreens();
    GlobalPrefs::SetFinishMultiplier(3);
    GlobalPrefs::SetNpcHitCounter(2);
    GlobalPrefs::SetTotalLevelReward(5000); // stale: an older level's
    EventManager::DoFireLevelComplete(false);
    Run(0.2);
    EXPECT_FALSE(ui->IsShown(View::Complete)) << "the prompt is on its way";
    EventManager::DoFireLoadBossLevelPrompt();
    Run(0.2);
    ASSERT_TRUE(ui->IsShown(View::BossOffer));
    ASSERT_TRUE(Press("NoThanksBossButton"));
    EXPECT_EQ(Count("hide boss"), 1);
    Run(0.2);
    ASSERT_TRUE(ui->IsShown(View::Complete));
    ASSERT_TRUE(Press("NextButton"));
    Run(0.6);
    EXPECT_EQ(Cash(), 697);
    EXPECT_EQ(Count("next"), 1);
}

// The prompt takes the complete screen's place, which never stored this level's reward.
TEST_F(Controller, AcceptingTheBossPromptCreditsTheRewardOfTheLevelJustCompleted) {
    MakeScreens();
    GlobalPrefs::SetTotalCash(50);
    GlobalPrefs::SetFinishMultiplier(3);
    GlobalPrefs::SetNpcHitCounter(2);
    GlobalPrefs::SetTotalLevelReward(5000);
    EventManager::DoFireLevelComplete(false);
    EventManager::DoFireLoadBossLevelPrompt();
    Run(0.2);
    ASSERT_TRUE(Press("PlayBossButton"));
    Press("PlayBossButton"); // a second tap
    Run(0.2);
    EXPECT_EQ(Cash(), 50 + 697);
    EXPECT_EQ(GlobalPrefs::TotalLevelReward(), 697);
    EXPECT_EQ(Count("play boss"), 1);
    EXPECT_TRUE(ui->IsShown(View::Load));
    EXPECT_FALSE(Press("NoThanksBossButton")) << "the prompt is gone";
}

struct ShopCase {
    int levelNo;
    bool shown;
};
class ShopButton : public screenstest::ScreensWorld, public ::testing::WithParamInterface<ShopCase> {};

TEST_P(ShopButton, OpensFromTheFourthLevel) {
    MakeScreens();
    GlobalPrefs::SetLevelNo(GetParam().levelNo);
    EventManager::DoFireLoadLevel();
    Run(0.1);
    EXPECT_TRUE(ui->IsShown(View::InGame));
    EXPECT_EQ(Find("ShopButton") != nullptr, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ShopButton,
                         ::testing::Values(ShopCase{0, false}, ShopCase{1, false}, ShopCase{2, false},
                                           ShopCase{3, true}, ShopCase{4, true}));

// Whichever kind of level loads, and after a retry, the level starts with no knock-downs and no zone.
TEST_F(Controller, KnockDownsAndTheFinishMultiplierAreZeroAfterEveryLoadAndRetry) {
    MakeScreens();
    void (*loads[])() = {&EventManager::DoFireLoadLevel, &EventManager::DoFireLoadBossLevel,
                         &EventManager::DoFireLoadBonusLevel};
    for (auto load : loads) {
        GlobalPrefs::SetNpcHitCounter(4);
        GlobalPrefs::SetFinishMultiplier(5);
        load();
        EXPECT_EQ(GlobalPrefs::NpcHitCounter(), 0);
        EXPECT_EQ(GlobalPrefs::FinishMultiplier(), 0);
    }
    // A crash, Retry, and the same level loads again (the level controller answers the retry with a load).
    EventManager::OnClickRetry.Subscribe(EventHandler<void()>::Inline(this, [] { EventManager::DoFireLoadLevel(); }));
    EventManager::DoFireNpcHit();
    EventManager::DoFireNpcHit();
    GlobalPrefs::SetFinishMultiplier(2);
    EXPECT_EQ(GlobalPrefs::NpcHitCounter(), 2);
    EventManager::DoFireLevelFailed();
    Run(0.1);
    ASSERT_TRUE(Press("RetryButton"));
    Run(0.7);
    EXPECT_EQ(Count("retry"), 1);
    EXPECT_EQ(GlobalPrefs::NpcHitCounter(), 0);
    EXPECT_EQ(GlobalPrefs::FinishMultiplier(), 0);
    EXPECT_TRUE(ui->IsShown(View::InGame));
    EXPECT_TRUE(ui->IsShown(View::Joystick));
}

} // namespace

namespace {

// Each knock-down pops up its count over the riding interface; a popup whose moment is over goes back to the
// pool, and the next knock-down takes it again instead of making another.
TEST_F(Controller, AKnockDownPopsUpItsCountAndThePopupIsReused) {
    MakeScreens();
    EventManager::DoFireLoadLevel();
    Run(0.1);
    auto popups = [&] {
        std::vector<NpcHitPopup*> all;
        ui->Panel(View::InGame)->GetComponentsInChildren(all, true);
        return all;
    };
    EventManager::DoFireNpcHit();
    Run(0.1);
    ASSERT_EQ(popups().size(), 1u);
    NpcHitPopup* first = popups()[0];
    EXPECT_TRUE(first->isActiveAndEnabled());
    auto* count = first->GetComponentInChildren<NpcHitUI>();
    ASSERT_TRUE(count);
    EXPECT_EQ(count->npcText->text(), "1");

    EventManager::DoFireNpcHit(); // while the first is still up: a second copy
    Run(0.1);
    ASSERT_EQ(popups().size(), 2u);
    Run(first->lifetime + 0.2);
    for (NpcHitPopup* p : popups())
        EXPECT_FALSE(p->isActiveAndEnabled()) << "a popup stays up after its moment";

    EventManager::DoFireNpcHit();
    Run(0.1);
    EXPECT_EQ(popups().size(), 2u) << "the third knock-down made a new popup instead of reusing one";
    int shown = 0;
    for (NpcHitPopup* p : popups())
        if (p->isActiveAndEnabled()) {
            ++shown;
            EXPECT_EQ(p->GetComponentInChildren<NpcHitUI>()->npcText->text(), "3");
        }
    EXPECT_EQ(shown, 1);
}

} // namespace
