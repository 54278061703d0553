// The shop as a player sees it in the real game scene: the button opens it, each tab shows its page with the
// item turning live in the preview; pictures of every tab, two frames apart.
#include "ShopTestKit.h"

#include "flow/BossScene.h"
#include "platform/render/Camera.h"
#include "shop/SkinsHolder.h"

using namespace shoptest;
using Keldrin::Tools::GlobalPrefs;

namespace {

class ShopScreen : public GameWorld {};

TEST_F(ShopScreen, EveryTabShowsItsPageWithTheItemTurningInThePreview) {
    GlobalPrefs::SetLevelNo(3);          // the shop button shows from the fourth level on
    GlobalPrefs::SetLastRvOfferLevel(9); // no skin offer over it
    GlobalPrefs::SetTotalCash(2600);
    StartGame();
    ASSERT_TRUE(Press("ShopButton"));
    Run(0.5);
    auto preview = engine::RenderTexture::Named("ShopPreview");
    struct Case {
        const char* tab;
        bool turns;
    } cases[] = {{"TabCycle", true}, {"TabGlove", false}, {"TabHelmet", true}, {"TabSpeedMeter", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Press(std::string("Tabs/") + c.tab)) << c.tab;
        Run(0.4);
        Shot(std::string("shop_") + c.tab + "_a.png");
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(preview->ReadPixels(a));
        Run(0.6);
        Shot(std::string("shop_") + c.tab + "_b.png");
        ASSERT_TRUE(preview->ReadPixels(b));
        EXPECT_EQ(a != b, c.turns) << c.tab << ": the model on the page " << (c.turns ? "turns" : "stands still");
        size_t lit = 0; // pixels off the background: the model is there
        for (size_t i = 0; i + 3 < b.size(); i += 4)
            lit += (b[i] > 60 || b[i + 1] > 70) ? 1 : 0;
        EXPECT_GT(lit, b.size() / 4 / 50) << c.tab;
    }
}

} // namespace

namespace {

TEST_F(ShopScreen, TheSkinOfferOpensOverTheThirdLevelAndItsButtonsGiveTheTouchesBack) {
    GlobalPrefs::SetLevelNo(2);
    GlobalPrefs::SetHasShownRateus(true); // the rating panel opens at this level too, over everything
    StartGame();
    ASSERT_TRUE(engine::UiAutomation::Find("OfferPanel")) << "the offer opens at the level's load";
    EXPECT_FALSE(engine::UiAutomation::Find("JoystickArea")) << "the touch layer is off under it";
    Run(0.5);
    Shot("offer_panel.png");
    ASSERT_TRUE(Press("NoThanksOfferButton"));
    EXPECT_FALSE(engine::UiAutomation::Find("OfferPanel"));
    EXPECT_TRUE(engine::UiAutomation::Find("JoystickArea"));
    EXPECT_EQ(GlobalPrefs::LastRvOfferLevel(), 0) << "declined: no cooldown";
}

} // namespace

namespace {

// The finish of the third level, as the bicycle reports it: the boss scene loads beside it as a still
// preview framed by its own camera; accepted, it loads again to be played, with the player's camera.
TEST_F(ShopScreen, TheBossPromptShowsTheBossSceneAsAStillPreviewAndThePlayedOneAsALevel) {
    GlobalPrefs::SetLevelNo(2);
    GlobalPrefs::SetHasShownRateus(true);
    GlobalPrefs::SetLastRvOfferLevel(9);
    StartGame();
    const bool boss = EventManager::DoFireCheckIfNextLevelIsBoss();
    ASSERT_TRUE(boss);
    EventManager::DoFireLevelComplete(!boss);
    ASSERT_TRUE(RunUntil([] { return engine::UiAutomation::Find("PlayBossButton") != nullptr; }, 10));
    Run(1.0);
    Shot("boss_prompt.png");
    auto bossScene = [&] {
        std::vector<BossScene*> found;
        world->FindObjectsOfType(found);
        return found.size() == 1 ? found[0] : nullptr;
    };
    BossScene* prompt = bossScene();
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->playerCam->activeSelf());
    EXPECT_FALSE(prompt->playerBike->activeSelf());
    EXPECT_FALSE(prompt->actualName->activeSelf());
    EXPECT_TRUE(prompt->promptName->activeSelf());
    EXPECT_TRUE(prompt->bossCam->activeSelf());

    ASSERT_TRUE(Press("PlayBossButton"));
    ASSERT_TRUE(RunUntil([] { return GlobalPrefs::IsBossLevel(); }, 10));
    Run(0.5);
    BossScene* played = bossScene();
    ASSERT_TRUE(played);
    EXPECT_TRUE(played->playerCam->activeSelf());
    EXPECT_TRUE(played->playerBike->activeSelf());
    EXPECT_TRUE(played->actualName->activeSelf());
    EXPECT_FALSE(played->promptName->activeSelf());
    EXPECT_FALSE(played->bossCam->activeSelf());
}

} // namespace
