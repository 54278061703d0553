// The Max adapter and the manager's banner cycle over the simulated mediation service: retry
// back-off, the reward's hand-over on real time, and the MREC suspending the banner refresh.
#include "AdsTestKit.h"

#include "ads/EditorAdNetwork.h"

using namespace adstest;

namespace {

// Runs the ad adapter frame by frame on the simulated service and measures when loads, rewards and
// banner requests happen. Each test puts its script into the settings before the first frame,
// because the manager initialises on that frame. Timings are then read either from notices stamped
// with the world's unscaled clock or from events counted in the store. The last test swaps in the
// editor network on a world built by hand.
class Network : public AdsWorld {};

TEST_F(Network, FailedInterstitialLoadsAreRetriedAfter2To64SecondsAndNotAfterTheEighth) {
    // Twenty scripted failures are more than the eight expected, so the silence afterwards comes
    // from the adapter giving up and not from a load that filled.
    engine::Settings::SetJson(AdSettings({{"interstitial", {{"fail_loads", 20}}}}));
    MakeWorld();
    std::vector<double> failures;
    engine::AdMediation::Instance().Interstitial.OnAdLoadFailed.Add(
        [&](const std::string&, const engine::AdErrorInfo&) { failures.push_back(Now()); });
    // The waits add up to 190 s and the eight loads to 4 s more, so 260 s leaves room.
    ASSERT_TRUE(RunUntil([&] { return failures.size() >= 8; }, 260));
    // Far longer than the longest wait of 64 s, so a ninth attempt would show up here.
    Run(200);
    ASSERT_EQ(failures.size(), 8u) << "nothing is retried after the eighth failure";
    const double latency = 0.5; // every load takes this long to fail
    // The wait doubles with each failure and is capped at 64, which is why the seventh entry
    // repeats the sixth.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    // The gap between two failures is the wait plus the next load's latency: the first is about
    // 2.5 s, less 0.5 gives 2.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(failures[i + 1] - failures[i] - latency, expected[i], 0.05) << "retry " << i + 1;
}

TEST_F(Network, ASuccessfulLoadStartsTheBackOffAgain) {
    engine::Settings::SetJson(AdSettings({{"interstitial", {{"fail_loads", 3}}}}));
    MakeWorld();
    ASSERT_TRUE(RunUntil([&] { return network->interAdRetryAttempt == 3; }, 30));
    ASSERT_TRUE(RunUntil([&] { return network->IsInterstitialAdLoaded(); }, 30)); // the fourth try fills
    // Back at zero, so the next failure would wait 2 s again and not 16.
    EXPECT_EQ(network->interAdRetryAttempt, 0);
}

TEST_F(Network, TheRewardReachesTheLatestCaller025SecondsOfRealTimeLaterEvenAtTimeScale0) {
    StartAndLoad();
    ASSERT_TRUE(RunUntil([&] { return network->IsRewardedAdLoaded(); }, 10));
    double rewardNoticeAt = -1;
    engine::AdMediation::Instance().Rewarded.OnAdReceivedReward.Add(
        [&](const std::string&, const engine::AdReward&, const engine::AdInfo&) { rewardNoticeAt = Now(); });
    // Game time stands still from here while frames still advance the unscaled clock that Now()
    // reads, so a reward delay counted in scaled time would never end.
    engine::Time::SetTimeScale(0);
    std::vector<bool> first;
    std::vector<std::pair<bool, double>> latest;
    network->ShowRewardedAd("rv_bonus_level", [&](bool r) { first.push_back(r); });
    Run(1);
    // The first ad is still up, so this show fails, yet its callback replaces the first one and
    // receives the reward that ad earns.
    network->ShowRewardedAd("player_revive", [&](bool r) { latest.push_back({r, Now()}); }); // fails to show
    ASSERT_TRUE(RunUntil([&] { return rewardNoticeAt >= 0; }, 20));
    Run(1);
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_TRUE(latest[0].first);
    // 0.25 s counted from the frame that picks the notice up (give or take that frame).
    EXPECT_NEAR(latest[0].second - rewardNoticeAt, 0.25, 1.5 / 60);
    EXPECT_TRUE(first.empty());
    CloseAdAsPlayer();
    Run(2);
    EXPECT_EQ(latest.size(), 1u);
}

TEST_F(Network, ClosingARewardedAdBeforeItsEndEarnsNothing) {
    engine::Settings::SetJson(AdSettings({{"rewarded", {{"seconds", 15}, {"close_after_seconds", 5}}}}));
    StartAndLoad();
    ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
    std::vector<bool> results;
    manager->ShowRewardedAd("rv_multiplier_reward", [&](bool r) { results.push_back(r); });
    CloseAdAsPlayer(); // at 5 s of 15
    // Runs past the point where the full 15 s video would have ended, so a reward granted late
    // would be caught.
    Run(20);
    // The callback is not called at all, not even with false; callers can't rely on an answer
    // after an early close.
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Count("ads_rewarded_shown:rv_multiplier_reward:MaxAdNetwork"), 0);
}

// Banner requests made by the refresh cycle, counted in the event store.
class BannerCycle : public AdsWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(BannerCycle, RefreshesEvery10SecondsAndStopsWhileAnMrecIsUp) {
    const bool mrecLoads = GetParam();
    StartAndLoad();
    // The settings name no MREC unit, so without this block the MREC request fails, which is the
    // other half of the test.
    if (mrecLoads) {
        network->MRecAdUnitId = kMrecUnit;
        network->InitializeMRecAds();
        ASSERT_TRUE(RunUntil([&] { return network->IsMrecAdLoaded(); }, 5));
    }
    auto tried = [&] { return Count("ads_banner_tried"); };
    ASSERT_TRUE(RunUntil([&] { return tried() == 1; }, 5)); // 1 s after initialisation
    // Refreshes fall 10, 20 and 30 s after the first request, making 1 + 3 = 4; the extra half
    // second keeps the last one off the edge.
    Run(30.5);
    EXPECT_EQ(tried(), 4);
    manager->ShowMRec("level_complete");
    Run(0.1);
    EXPECT_FALSE(engine::AdOverlay::Instance().AdViewShowing(engine::AdFormat::Banner));
    EXPECT_EQ(engine::AdOverlay::Instance().AdViewShowing(engine::AdFormat::MRec), mrecLoads);
    EXPECT_EQ(Count(mrecLoads ? "ads_mrec_success:MaxAdNetwork" : "ads_mrec_failed:MaxAdNetwork"), 1);
    Run(40);
    EXPECT_EQ(tried(), 4) << "no refresh while the MREC request stands";
    manager->HideMRec("level_complete");
    // Checked before another frame runs, so the request must come from within HideMRec itself.
    EXPECT_EQ(tried(), 5); // hiding it asks for the banner at once
    Run(0.1);
    EXPECT_TRUE(engine::AdOverlay::Instance().AdViewShowing(engine::AdFormat::Banner));
    // The cycle counts anew from the hide: two more refreshes in 20 s take 5 to 7.
    Run(20);
    EXPECT_EQ(tried(), 7);
}

INSTANTIATE_TEST_SUITE_P(Mrec, BannerCycle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Loaded" : "RequestFailed"; });

TEST_F(Network, TheMrecShowsOnceForTwoRequests) {
    StartAndLoad();
    network->MRecAdUnitId = kMrecUnit;
    network->InitializeMRecAds();
    ASSERT_TRUE(RunUntil([&] { return network->IsMrecAdLoaded(); }, 5));
    network->ShowMRec("test");
    network->ShowMRec("test");
    // The space after the second colon belongs to the stored name; Count compares whole names, so
    // dropping it would count 0.
    EXPECT_EQ(Count("ads_mrec_shown:test: MaxAdNetwork"), 1);
}

TEST_F(Network, BeforeInitialisationOnlyTheDefaultInterstitialUnitIsSet) {
    MakeWorld();
    // MakeWorld() has run no frame yet, so this is the state before the manager's start.
    EXPECT_EQ(network->interstitialAdUnitId, MaxAdNetwork::kDefaultInterstitialAdUnitId);
    EXPECT_TRUE(network->bannerAdUnitId.empty() && network->rewardedAdUnitId.empty());
    ASSERT_TRUE(RunUntil([&] { return network->_maxInitComplete; }, 5));
    EXPECT_EQ(network->interstitialAdUnitId, kInterUnit);
    EXPECT_EQ(network->bannerAdUnitId, kBannerUnit);
    EXPECT_EQ(network->rewardedAdUnitId, kRewardedUnit);
    EXPECT_TRUE(network->MRecAdUnitId.empty());
}

TEST_F(Network, TheEditorNetworkPretendsWithoutTheSdk) {
    // Built by hand because MakeWorld would attach the Max adapter.
    world = std::make_unique<engine::World>();
    world->scenes().CreateScene("GameplayUI");
    auto& object = engine::GameObject::Create("AdsManager");
    auto& editor = object.AddComponent<EditorAdNetwork>();
    manager = &object.AddComponent<AdsManager>();
    manager->adNetwork.Reset(&editor);
    Run(2);
    EXPECT_FALSE(manager->isMaxInitialized) << "it sends no initialised notice";
    EXPECT_TRUE(editor.IsRewardedAdLoaded());
    std::vector<std::pair<bool, double>> rewards;
    const double askedAt = Now();
    editor.ShowRewardedAd("test_rv", [&](bool r) { rewards.push_back({r, Now()}); });
    Run(1);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_TRUE(rewards[0].first);
    EXPECT_NEAR(rewards[0].second - askedAt, 0.3, 1.5 / 60);
    const double clockBefore = manager->lastDisplayInterstitialTime;
    manager->ShowInter(); // the test button: the pretend ad closes 0.1 s later
    Run(0.2);
    // The pretend ad's close moves the manager's pacing clock forward, just as a real one must for
    // the interval to restart.
    EXPECT_GT(manager->lastDisplayInterstitialTime, clockBefore);
}

} // namespace
