// Pacing and the interstitial caller contract, through the manager over the simulated mediation
// service and the overlay the player closes.
#include "AdsTestKit.h"

#include <fstream>

#include "ads/RamInfo.h"
#include "platform/serial/Resources.h"

using namespace adstest;
using Keldrin::Tools::GlobalPrefs;

namespace {

// Checks when the manager agrees to show an interstitial and what becomes of the caller's
// continuation. A call passes through the level, device memory and pacing rules before it reaches
// the adapter, and the tests move one of these at a time while keeping the others satisfied.
// Refusal by a rule leaves the continuation unrun, whereas a missing or failed ad still runs it,
// so many tests check both the return value and the run count. Remote config values changed here
// are put back by the fixture's SetUp before the next test.
class Pacing : public AdsWorld {};

TEST_F(Pacing, NoInterstitialUntilTheDelayHasPassedSinceInitialisation) {
    MakeWorld(40); // long enough into the run that only initialisation can hold it back
    ASSERT_TRUE(RunUntil([&] { return manager->IsInterstitialAdLoaded(); }, 10));
    // Initialisation stamps the same clock that a displayed ad does, so with no ad shown yet this
    // is the moment of initialisation.
    const double initialisedAt = manager->lastDisplayInterstitialTime;
    int runs = 0;
    EXPECT_FALSE(manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false));
    // Stops 0.2 s short of the delay; the 0.3 s run further down then ends about 0.1 s past it, so
    // the two calls straddle the limit.
    RunUntil([&] { return Now() >= initialisedAt + RemoteConfig::interstitialAdDelay - 0.2; });
    EXPECT_FALSE(manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false));
    EXPECT_EQ(runs, 0);
    Run(0.3);
    EXPECT_TRUE(manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false));
    EXPECT_TRUE(engine::AdOverlay::Instance().FullScreenShowing());
}

TEST_F(Pacing, AdStartLevelDecidesFromWhichLevelInterstitialsAreAsked) {
    // Shortens the interval so that the 1.1 s wait in each round satisfies pacing and only the
    // level rule can refuse.
    RemoteConfig::interstitialAdDelay = 1;
    StartAndLoad();
    struct Case {
        int startLevel, levelNo;
        bool asked;
    };
    // An ad is asked for when LevelNo is at least ad_start_level: 3 against 2 refuses, 3 against 3
    // allows, and a start level of 0 allows even level 0.
    for (const Case& c : {Case{1, 0, false}, Case{1, 1, true}, Case{0, 0, true}, Case{3, 2, false}, Case{3, 3, true}}) {
        RemoteConfig::ad_start_level = c.startLevel;
        GlobalPrefs::SetLevelNo(c.levelNo);
        // A round that showed an ad used it up, so the next must wait for a fresh load; otherwise
        // a false result could mean an empty slot and not a level refusal.
        ASSERT_TRUE(RunUntil([&] { return manager->IsInterstitialAdLoaded(); }, 10));
        Run(1.1);
        int runs = 0;
        const bool shown = manager->CallInterstitial(
            AdsPlacement::level_complete, [&] { ++runs; }, false);
        EXPECT_EQ(shown, c.asked) << "ad_start_level " << c.startLevel << ", LevelNo " << c.levelNo;
        if (shown) CloseAdAsPlayer();
        EXPECT_EQ(runs, c.asked ? 1 : 0);
    }
}

TEST_F(Pacing, AWatchedRewardedAdRestartsTheInterstitialInterval) {
    StartAndLoad();
    ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
    // Lets the interval from initialisation run out first, so the refusal after the video can only
    // come from the rewarded ad.
    WaitOutPacing();
    bool rewarded = false;
    manager->ShowRewardedAd("rv_multiplier_reward", [&](bool earned) { rewarded = earned; });
    CloseAdAsPlayer(); // after the whole video
    ASSERT_TRUE(RunUntil([&] { return rewarded; }, 2));
    // With an interstitial ready, the false below is a pacing refusal; with none loaded the
    // continuation would have run and made runs 1.
    ASSERT_TRUE(RunUntil([&] { return manager->IsInterstitialAdLoaded(); }, 10));
    int runs = 0;
    EXPECT_FALSE(manager->CallInterstitial(
        AdsPlacement::level_restart, [&] { ++runs; }, false));
    EXPECT_EQ(runs, 0);
    WaitOutPacing();
    EXPECT_TRUE(manager->CallInterstitial(
        AdsPlacement::level_restart, [&] { ++runs; }, false));
}

TEST_F(Pacing, ASecondCallWhileOneShowsIsRefusedAndItsContinuationNeverRuns) {
    StartAndLoad();
    WaitOutPacing();
    int first = 0, second = 0;
    ASSERT_TRUE(manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++first; }, false));
    Run(1);
    EXPECT_FALSE(manager->CallInterstitial(
        AdsPlacement::level_restart, [&] { ++second; }, false));
    CloseAdAsPlayer();
    // Outlasts the 60 s timeout, so the refused caller's continuation would be caught even if the
    // timeout ran it.
    Run(70);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// How a started interstitial ends, and when its continuation is due.
struct Ending {
    const char* name;
    // Merged over the default simulation, so an empty object keeps the normal behaviour.
    nlohmann::json script;
    bool playerCloses;
    // With 0 the too-early check is skipped and the continuation is due within the 0.4 s run that
    // follows.
    double runsAfter; // seconds after the start at which the continuation has run
};

class Continuation : public AdsWorld, public ::testing::WithParamInterface<Ending> {};

TEST_P(Continuation, RunsExactlyOnce) {
    const Ending& e = GetParam();
    engine::Settings::SetJson(AdSettings(e.script));
    StartAndLoad();
    WaitOutPacing();
    engine::Time::SetTimeScale(0); // the timeout counts real time
    int runs = 0;
    ASSERT_TRUE(manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false));
    EXPECT_EQ(runs, 0) << "the continuation waits for the ad";
    const double startedAt = Now();
    if (e.playerCloses) {
        // Pressed by hand and not through CloseAdAsPlayer, since that also runs 0.1 s of frames
        // and the count must be read between the button's appearance and the press.
        ASSERT_TRUE(RunUntil([] { return engine::AdOverlay::Instance().closeButton() != nullptr; }, 10));
        EXPECT_EQ(runs, 0);
        ASSERT_TRUE(engine::UiAutomation::Press(*engine::AdOverlay::Instance().closeButton()));
    }
    if (e.runsAfter > 0) {
        // For the timeout case this stops at 59.8 s and the next run ends at about 60.2 s, so the
        // continuation is pinned to the 60 s mark.
        RunUntil([&] { return Now() >= startedAt + e.runsAfter - 0.2; });
        EXPECT_EQ(runs, 0) << "too early";
    }
    Run(0.4);
    EXPECT_EQ(runs, 1);
    Run(70); // neither a late report nor the timeout runs it again
    EXPECT_EQ(runs, 1);
}

// The three ways an ad can end: a reported close, a failure to display, and a close that is never
// reported, where only the 60 s timeout can carry the caller on.
INSTANTIATE_TEST_SUITE_P(Interstitial, Continuation,
                         ::testing::Values(Ending{"Close", nlohmann::json::object(), true, 0},
                                           Ending{
                                               "DisplayFailure", {{"interstitial", {{"fail_displays", 1}}}}, false, 0},
                                           Ending{"Timeout", {{"interstitial", {{"drop_hidden", true}}}}, true, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pacing, NothingLoadedRunsTheContinuationBeforeReturningFalseAndStartsNoTimeout) {
    engine::Settings::SetJson(AdSettings({{"interstitial", {{"fill_rate", 0.0}}}}));
    // StartAndLoad would fail here, as it waits for an interstitial that a fill rate of 0 never
    // delivers.
    MakeWorld();
    Run(3);
    WaitOutPacing();
    int runs = 0;
    bool ranBeforeReturn = false;
    const bool shown = manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false);
    // Taken before any frame runs, which proves the continuation ran inside the call and was not
    // queued for later.
    ranBeforeReturn = runs == 1;
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_FALSE(manager->interstitialTimeoutCoroutine);
    // Passes the 60 s mark: a timeout started in spite of the false result would raise runs to 2.
    Run(61);
    EXPECT_EQ(runs, 1);
}

TEST_F(Pacing, TheGateReopensAfterTheTimeoutWhenTheCloseIsNeverReported) {
    engine::Settings::SetJson(AdSettings({{"interstitial", {{"drop_hidden", true}}}}));
    StartAndLoad();
    WaitOutPacing();
    engine::Time::SetTimeScale(0);
    // A null continuation is allowed; the timeout still has to reopen the gate for later calls.
    ASSERT_TRUE(manager->CallInterstitial(AdsPlacement::level_complete, nullptr, false));
    CloseAdAsPlayer(); // the network never says so
    Run(61);
    // Loaded by hand, because the adapter never heard of the close that would have led it to fetch
    // the next ad.
    network->LoadInterstitialAd(); // the next ad arrives some other way
    ASSERT_TRUE(RunUntil([&] { return manager->IsInterstitialAdLoaded(); }, 10));
    int runs = 0;
    EXPECT_TRUE(manager->CallInterstitial(
        AdsPlacement::level_restart, [&] { ++runs; }, false));
    CloseAdAsPlayer();
    Run(61); // still no close report: the timeout carries this one on too
    EXPECT_EQ(runs, 1);
}

struct Return {
    // Moment of the return on the world's clock, in seconds; the player leaves one second earlier.
    double at;
    bool enableAppOpen;
    bool shows;
};

class AppOpen : public AdsWorld, public ::testing::WithParamInterface<Return> {};

TEST_P(AppOpen, ReturningToTheAppShowsAnInterstitialOnlyAfterTheFirst15Seconds) {
    const Return& r = GetParam();
    RemoteConfig::interstitialAdDelay = 0; // only the start-up rule and the switch decide
    RemoteConfig::enableAppOpen = r.enableAppOpen;
    StartAndLoad();
    // Leaving at r.at - 1 and staying away for 1 s brings the return to r.at: for 16 the player
    // leaves at 15 and is back at 16, past the 15 s limit, while 14.5 falls short of it.
    RunUntil([&] { return Now() >= r.at - 1; });
    engine::Application::SetPaused(engine::Application::PauseCause::FocusLost, true);
    Run(1);
    engine::Application::SetPaused(engine::Application::PauseCause::FocusLost, false);
    Run(0.5);
    EXPECT_EQ(engine::AdOverlay::Instance().FullScreenShowing(), r.shows) << "back at " << r.at << " s";
    EXPECT_EQ(Count("ads_interstitial_shown:int_app_open:MaxAdNetwork"), r.shows ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Return, AppOpen,
                         ::testing::Values(Return{10, true, false}, Return{14.5, true, false}, Return{16, true, true},
                                           Return{16, false, false}),
                         [](const auto& info) {
                             // Test names can't hold a decimal point, so times are written in
                             // tenths: 14.5 becomes At145Tenths. The suffix keeps the two cases at
                             // 16 s apart, since names must be unique.
                             return "At" + std::to_string(static_cast<int>(info.param.at * 10)) + "Tenths" +
                                    (info.param.enableAppOpen ? "" : "SwitchedOff");
                         });

struct Memory {
    int totalMB, availableMB;
    bool managerInitialises; // on its own, when it starts
    bool networkStarts;      // once the splash has called Initialize as well
};

class MemoryRules : public AdsWorld, public ::testing::WithParamInterface<Memory> {};

// The manager's own start is checked first, then Initialize is called by hand, so a device the
// manager turned down still shows whether its network can start.
TEST_P(MemoryRules, TotalMemoryGatesTheManagerAndFreeMemoryTheNetwork) {
    const Memory& m = GetParam();
    engine::Application::OverrideMemoryMB(m.totalMB, m.availableMB);
    MakeWorld();
    Run(3);
    EXPECT_EQ(GlobalPrefs::AppOpenCount(), m.managerInitialises ? 1 : 0);
    manager->Initialize(); // the splash's call, without conditions
    Run(4);
    EXPECT_EQ(manager->isMaxAvailable, m.networkStarts);
    EXPECT_EQ(manager->isMaxInitialized, m.networkStarts);
    // A banner that loads is shown by its loaded notice, whatever the device check says.
    EXPECT_EQ(engine::AdOverlay::Instance().AdViewShowing(engine::AdFormat::Banner), m.networkStarts);
    WaitOutPacing();
    int runs = 0;
    const bool asked = manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false);
    // Two separate checks have to pass: with 2047 MB in total and 3000 free the network runs, but
    // the device check still refuses the interstitial.
    EXPECT_EQ(asked, m.networkStarts && m.totalMB >= 2048);
    // Refused by the device check: nothing runs; allowed with nothing loaded: it runs at once.
    EXPECT_EQ(runs, m.totalMB >= 2048 && !m.networkStarts ? 1 : 0);
}

// The pairs sit on either side of each limit: 2048 MB in total passes and 2047 doesn't, while 401
// MB free passes and 400 doesn't.
INSTANTIATE_TEST_SUITE_P(Device, MemoryRules,
                         ::testing::Values(Memory{4096, 3000, true, true}, Memory{2048, 3000, true, true},
                                           Memory{2047, 3000, false, true}, Memory{4096, 401, true, true},
                                           Memory{4096, 400, true, false}),
                         [](const auto& info) {
                             return "Total" + std::to_string(info.param.totalMB) + "Free" +
                                    std::to_string(info.param.availableMB);
                         });

TEST_F(Pacing, AdsAreAskedForOnlyWhileMoreThanTheShowThresholdIsFree) {
    StartAndLoad();
    WaitOutPacing();
    ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
    int runs = 0, answers = 0;
    // Free memory exactly at the threshold is refused and one megabyte more is allowed, so the
    // comparison is strict.
    engine::Application::OverrideMemoryMB(4096, manager->AdShow_MemoryThershold);
    EXPECT_FALSE(manager->IsInterCanBeSeenAfterLastInter());
    EXPECT_FALSE(manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false));
    manager->ShowRewardedAd("rv_bonus_level", [&](bool) { ++answers; });
    Run(0.5);
    EXPECT_FALSE(engine::AdOverlay::Instance().FullScreenShowing());
    EXPECT_EQ(answers, 0) << "a refusal by the device check calls nothing back";
    engine::Application::OverrideMemoryMB(4096, manager->AdShow_MemoryThershold + 1);
    EXPECT_TRUE(manager->IsInterCanBeSeenAfterLastInter());
    // Succeeds without a new load or another pacing wait, so the refusals above neither used up
    // the ad nor restarted the interval.
    EXPECT_TRUE(manager->CallInterstitial(
        AdsPlacement::level_complete, [&] { ++runs; }, false));
    CloseAdAsPlayer();
    EXPECT_EQ(runs, 1);
}

TEST_F(Pacing, UnreadableMemoryInformationFallsBackToTheTotal) {
    engine::Application::OverrideMemoryMB(3000, -1);
    // The fixture's directory is fresh, so this file does not exist and reading it must fail.
    engine::Application::SetMemInfoPath((dir / "no-such-meminfo").string());
    EXPECT_FLOAT_EQ(RamInfo::GetAvailableRam(), 3000);
    // The getter also stores its result in the static field, so both must carry the fallback of
    // 3000.
    EXPECT_FLOAT_EQ(RamInfo::AvailableRam, 3000);
    engine::Application::SetMemInfoPath("");
}

struct Blob : engine::DataAsset {};

TEST_F(Pacing, ALowMemoryWarningReleasesAssetsNobodyHolds) {
    std::filesystem::create_directories(dir / "assets" / "resources");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "assets" / "resources" / "Blob.json") << "{}";
    // The assets directory is process-wide and TearDown leaves it alone, so the test puts it back
    // itself.
    const std::string assets = engine::Application::AssetsDir();
    engine::Application::SetAssetsDir((dir / "assets").string());
    MakeWorld();
    Run(0.1);
    // Kept as a weak pointer: the shared pointer returned by Load dies with this statement,
    // leaving the cache as the holder. A shared pointer here would keep the asset alive through
    // the warning.
    std::weak_ptr<Blob> loaded = engine::Resources::Load<Blob>("Blob");
    ASSERT_FALSE(loaded.expired()); // the cache holds it
    engine::Application::NotifyLowMemory();
    EXPECT_TRUE(loaded.expired());
    engine::Application::SetAssetsDir(assets);
}

} // namespace
