// The fail screen and revival: the free revive once per completed level and the ad after it, the offered
// bicycle, and the revival point nearest to the crash.
#include "ScreensTestKit.h"

#include "flow/GlobalPrefs.h"
#include "flow/SpawnPointHandler.h"
#include "platform/core/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "screens/AdTimerCountDown.h"
#include "screens/BikeOffer.h"
#include "screens/BikePreviewStage.h"
#include "screens/CatalogueBikeOffer.h"
#include "screens/LevelFail.h"
#include "screens/RevivalManager.h"
#include "screens/TimerCountDown.h"

using engine::Vector3;
using Keldrin::Tools::GlobalPrefs;

namespace {

// A catalogue of bicycles with unlocked flags; grants are recorded.
class Bikes : public BikeOffer {
public:
    explicit Bikes(std::vector<bool> unlocked) : unlocked_(std::move(unlocked)) {}
    int BikeCount() const override { return static_cast<int>(unlocked_.size()); }
    bool IsBikeUnlocked(int i) const override { return unlocked_[static_cast<size_t>(i)]; }
    engine::PrefabRef BikePreview(int i) const override { return {i % 2 ? "Rider" : "BossRider"}; }
    void GrantBike(int i) override {
        unlocked_[static_cast<size_t>(i)] = true;
        granted.push_back(i);
    }
    void UnlockBossBike() override {}
    std::vector<int> granted;

private:
    std::vector<bool> unlocked_;
};

class FailScreen : public screenstest::ScreensWorld {
protected:
    void TearDown() override {
        BikeOffer::SetCurrent(nullptr);
        screenstest::ScreensWorld::TearDown();
    }
    void Fail() {
        EventManager::DoFireLevelFailed();
        Run(0.1);
        ASSERT_TRUE(ui->IsShown(View::Fail));
    }
    bool AdIconShown() { return Find("ReviveButton/AdIcon") != nullptr; }
};

TEST_F(FailScreen, TheFirstReviveAfterACompletedLevelIsFreeTheNextCostsAnAd) {
    MakeScreens(true);
    ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
    GlobalPrefs::SetCanReviveForFree(true); // as the level controller leaves it at every completion
    Fail();
    EXPECT_FALSE(AdIconShown());
    ASSERT_TRUE(Press("ReviveButton"));
    EXPECT_EQ(Count("revive button"), 1);
    EXPECT_EQ(Count("revive"), 1);
    EXPECT_TRUE(ui->IsShown(View::InGame));
    EXPECT_FALSE(GlobalPrefs::CanReviveForFree());

    Fail(); // again in the same level
    EXPECT_TRUE(AdIconShown());
    ASSERT_TRUE(Press("ReviveButton"));
    Run(1);
    EXPECT_EQ(Count("revive"), 1) << "no revive before the ad has paid for it";
    CloseAdAsPlayer();
    Run(0.2);
    EXPECT_EQ(Count("revive"), 2);
    EXPECT_TRUE(ui->IsShown(View::InGame));
}

TEST_F(FailScreen, RetryAfterTheFreeReviveDoesNotRestoreIt) {
    MakeScreens();
    GlobalPrefs::SetCanReviveForFree(true);
    Fail();
    ASSERT_TRUE(Press("ReviveButton"));
    Fail();
    ASSERT_TRUE(Press("RetryButton"));
    Run(0.6);
    EventManager::DoFireLoadLevel();
    Fail();
    EXPECT_TRUE(AdIconShown());
    EXPECT_FALSE(GlobalPrefs::CanReviveForFree());
}

struct OfferCase {
    std::vector<bool> unlocked;
    int offered;
};
class BicycleOffer : public FailScreen, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(BicycleOffer, PreviewsTheNextLockedBicycleOrTheLastAndGrantsIt) {
    Bikes bikes(GetParam().unlocked);
    BikeOffer::SetCurrent(&bikes);
    MakeScreens();
    Fail();
    auto* fail = ui->GetComponentInChildren<LevelFail>();
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail->index, GetParam().offered);
    ASSERT_TRUE(fail->spawnedSkin);
    // Shown live: the model stands in the stage's rig, whose camera draws the texture the stage shows.
    auto* stage = fail->offerHolder->gameObject().GetComponent<BikePreviewStage>();
    ASSERT_TRUE(stage);
    engine::Transform* holder = stage->Holder();
    ASSERT_TRUE(holder);
    EXPECT_TRUE(fail->spawnedSkin->transform().IsChildOf(*holder));
    auto* camera = holder->root()->gameObject().GetComponentInChildren<engine::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isActiveAndEnabled());
    EXPECT_EQ(camera->targetTexture(), engine::RenderTexture::Named(stage->textureName));
    EXPECT_EQ(fail->offeredPreview.name, bikes.BikePreview(GetParam().offered).name);
    ASSERT_TRUE(Press("ReviveButton"));
    EXPECT_EQ(bikes.granted, std::vector<int>{GetParam().offered});
    EXPECT_FALSE(camera->isActiveAndEnabled()) << "the preview's camera runs only while the fail screen shows";
}

INSTANTIATE_TEST_SUITE_P(Table, BicycleOffer,
                         ::testing::Values(OfferCase{{true, true, true, false, false}, 3},
                                           OfferCase{{true, false, true, false}, 1},
                                           OfferCase{{true, true, true, true}, 3}));

// Revival points at 4, 2 and 2 from the crash: the first of the two at 2. The handler's own node is a point.
struct PointsCase {
    Vector3 handler;
    std::vector<Vector3> children; // relative to the handler
    int chosen;                    // 0 the handler, else child k - 1
};
class RevivalPoint : public screenstest::ScreensWorld, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(RevivalPoint, TheNearestToTheCrashTheEarlierOnATie) {
    const PointsCase c = GetParam();
    MakeScreens();
    auto* revival = ui->GetComponent<RevivalManager>();
    ASSERT_TRUE(revival);
    revival->playerPrefab = {"Rider"}; // any template stands in for the rider here
    auto& handler = engine::GameObject::Create("SpawnPoints");
    handler.transform().SetPosition(c.handler);
    std::vector<engine::Transform*> points{&handler.transform()};
    for (size_t i = 0; i < c.children.size(); ++i) {
        auto& p = engine::GameObject::Create("SpawnPoint" + std::to_string(i));
        p.transform().SetParent(&handler.transform(), false);
        p.transform().SetLocalPosition(c.children[i]);
        points.push_back(&p.transform());
    }
    handler.AddComponent<SpawnPointHandler>();
    Run(0.1); // the handler publishes its points when its level has been created
    ASSERT_EQ(revival->levelSpawnPoints.size(), points.size());
    auto& dead = engine::GameObject::Create("DeadBody");
    EventManager::DoFirePlayerDied(Vector3(0, 0, 0), {engine::Ref<engine::GameObject>(&dead)});
    EventManager::DoFireClickRevivePlayer();
    EXPECT_EQ(revival->nearestSpawnPoint.Get(), points[static_cast<size_t>(c.chosen)]);
    EXPECT_FALSE(dead.activeSelf()) << "the dead rider's objects are switched off";
    ASSERT_TRUE(revival->lastRider());
    EXPECT_LT(
        glm::length(revival->lastRider()->transform().position() - points[static_cast<size_t>(c.chosen)]->position()),
        1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RevivalPoint,
    ::testing::Values(PointsCase{{4, 0, 0}, {{-6, 0, 0}, {-4, 2, 0}}, 1},   // 4, 2, 2: the first child
                      PointsCase{{0, 0, 2}, {{0, 0, 2}, {0, 0, -4}}, 0},    // 2, 4, 2: the handler itself
                      PointsCase{{0, 0, 5}, {{0, 0, -1}, {0, 0, -8}}, 2})); // 5, 4, 3: the last

TEST_F(FailScreen, TheCatalogueOffersItsFirstLockedBicycleAndAGrantEquipsIt) {
    MakeScreens();
    CatalogueBikeOffer& offer = CatalogueBikeOffer::Instance();
    ASSERT_GE(offer.BikeCount(), 8);
    EXPECT_TRUE(offer.IsBikeUnlocked(0)) << "the first bicycle is the player's from the start";
    EXPECT_EQ(offer.OfferedBike(), 1);
    EXPECT_FALSE(offer.BikePreview(1).empty());
    offer.GrantBike(1);
    EXPECT_EQ(engine::Prefs::GetInt("Cycle_1", 0), 1);
    EXPECT_EQ(engine::Prefs::GetInt("Cycle", 0), 1);
    EXPECT_EQ(offer.OfferedBike(), 2);
    offer.GrantBike(99); // refused, logged
    EXPECT_EQ(engine::Prefs::GetInt("Cycle", 0), 1);
}

} // namespace

namespace {

// The fail screen counts down to an interstitial and asks for it at zero, then hides its label; the next
// failure counts again from the start.
TEST_F(FailScreen, TheCountdownAsksForTheInterstitialAtZeroAndHides) {
    MakeScreens(true);
    GlobalPrefs::SetLevelNo(3); // past the first levels, which show no ads
    WaitOutPacing();
    auto shown = [&] { return Rows("name = 'ads_interstitial_shown' AND params LIKE '%\"level_fail\"%'").size(); };
    Fail();
    auto* countdown = ui->GetComponentInChildren<AdTimerCountDown>();
    ASSERT_TRUE(countdown);
    ASSERT_TRUE(countdown->TimerTxt);
    EXPECT_EQ(countdown->TimerTxt->text().rfind("Ad in <color=green>2.", 0), 0u) << countdown->TimerTxt->text();
    Run(2.5);
    EXPECT_TRUE(countdown->isActiveAndEnabled());
    EXPECT_EQ(shown(), 0u) << "the interstitial came before the count reached zero";
    Run(0.6);
    EXPECT_FALSE(countdown->gameObject().activeSelf());
    EXPECT_EQ(shown(), 1u);
    CloseAdAsPlayer();

    ASSERT_TRUE(Press("RetryButton"));
    Run(0.7);
    EventManager::DoFireLoadLevel();
    Fail();
    EXPECT_TRUE(countdown->isActiveAndEnabled()) << "the next failure shows the countdown again";
    EXPECT_GT(countdown->TimeLeft, 2.5f);
}

// The complete screen announces the interstitial for five seconds of game time.
TEST_F(FailScreen, TheCompleteScreenAnnouncesTheAdForFiveSeconds) {
    MakeScreens();
    EventManager::DoFireLevelComplete(true);
    Run(0.1);
    auto* notice = ui->GetComponentInChildren<TimerCountDown>();
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->TimerTxt);
    EXPECT_EQ(notice->TimerTxt->text(), TimerCountDown::kCaption);
    Run(4.7);
    EXPECT_TRUE(notice->isActiveAndEnabled());
    Run(0.4);
    EXPECT_FALSE(notice->gameObject().activeSelf());
    EventManager::DoFireLoadLevel();
    EventManager::DoFireLevelComplete(true);
    Run(0.1);
    EXPECT_TRUE(notice->isActiveAndEnabled()) << "the next complete screen announces it again";
}

} // namespace
