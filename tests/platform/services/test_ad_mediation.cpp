// The simulated ad-mediation service through its public operations: scripted latency, fill,
// failures and seed; the notices of a show; banner refresh and impressions; the key kept secret.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/services/AdMediation.h"
#include "platform/ui/AdOverlay.h"
#include "platform/ui/UiAutomation.h"

using namespace engine;

namespace {

// Initialise uses this key unless given another. The last test spoils it in several ways to get
// keys that must be refused.
const std::string kKey = "PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA-2O76UMFxFkM-R5Kjp1vRt_1fjORS-6ilI8ihN5KXSc7Tvo";
const std::string kInter = "a3f09c61e7d24b58";
const std::string kRewarded = "7e2b5d0f4c9a1386";
const std::string kBanner = "c84e1f7a2b6d9035";

// The ad service, the application state and the settings are shared by the whole process, so each
// test sets them up anew and puts them back. A test that needs its own script calls Script before
// Initialise, then adds its handlers and moves time with Run or RunUntil.
class Mediation : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetReachabilityMode(ReachabilityMode::Online);
        Application::SetScreenSize(540, 960);
        Sdk().Reset();
        Script({});
        world = std::make_unique<World>();
        world->scenes().CreateScene("Game");
    }
    void TearDown() override {
        world.reset();
        Sdk().Reset();
        Application::NotifyPause(false);
        Application::SetReachabilityMode(ReachabilityMode::Auto);
        Settings::SetJson(nlohmann::json::object());
    }
    static AdMediation& Sdk() { return AdMediation::Instance(); }
    // "ads.simulation" from the defaults of these tests with `script` merged over them.
    static void Script(const nlohmann::json& script) {
        // Equal ends of the latency range make each load take exactly that long, and a fill rate
        // of 1 makes each one succeed. In the merge, nested objects combine key by key, but an
        // array replaces the old one whole, so a latency must be given with both ends.
        nlohmann::json sim = {{"seed", 3}, {"init_seconds", 0.5}, {"fill_rate", 1.0}, {"latency_seconds", {0.5, 0.5}}};
        sim.merge_patch(script);
        Settings::SetJson({{"ads", {{"simulation", sim}}}});
    }
    void Frame() { world->Frame(1.0 / 60.0); }
    // Time moves only through frames of a sixtieth of a second: Run(0.1) is 6 frames, Run(5) is
    // 300. Rounding to the nearest keeps a product that lands just under a whole number from
    // losing a frame.
    void Run(double s) {
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i)
            Frame();
    }
    // Checks before each frame and stops as soon as the condition holds, so time doesn't run past
    // the event. The limit, 1800 frames by default, turns an event that never comes into a false
    // result instead of a hang.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30) {
        for (int i = 0, n = static_cast<int>(maxSeconds * 60); i < n && !done(); ++i)
            Frame();
        return done();
    }
    // Simulated time, which stands still between frames, so a notice is stamped with the time of
    // the frame that raised it.
    double Now() const { return world->time().unscaledTime; }
    // A ready SDK drawing into the overlay.
    void Initialise(const std::string& key = kKey) {
        Sdk().SetPresenter(&AdOverlay::Instance());
        Sdk().SetSdkKey(key);
        bool done = false;
        Sdk().OnSdkInitialized.Add([&](const SdkConfiguration&) { done = true; });
        Sdk().InitializeSdk();
        // Waits for the notice, not for success: a refused key raises it too. A failed assertion
        // here leaves only this helper, not the test that called it.
        ASSERT_TRUE(RunUntil([&] { return done; }, 5));
    }
    void Close() {
        // The button appears only once the ad may be closed, so this also sits out the rest of
        // that delay.
        ASSERT_TRUE(RunUntil([] { return AdOverlay::Instance().closeButton() != nullptr; }, 30));
        ASSERT_TRUE(UiAutomation::Press(*AdOverlay::Instance().closeButton()));
        // Gives the overlay a few frames to act on the press, so that the hidden notice has
        // arrived when this returns.
        Run(0.1);
    }

    std::unique_ptr<World> world;
};

struct Fill {
    double fillRate;
    double latency;
    bool loads;
};

class MediationLoads : public Mediation, public ::testing::WithParamInterface<Fill> {};

TEST_P(MediationLoads, ArriveAfterTheScriptedLatencyAndSucceedByTheFillRate) {
    const Fill& f = GetParam();
    Script({{"fill_rate", f.fillRate}, {"latency_seconds", {f.latency, f.latency}}});
    Initialise();
    double loadedAt = -1, failedAt = -1;
    int code = 0;
    Sdk().Interstitial.OnAdLoaded.Add([&](const std::string&, const AdInfo&) { loadedAt = Now(); });
    Sdk().Interstitial.OnAdLoadFailed.Add([&](const std::string&, const AdErrorInfo& e) {
        failedAt = Now();
        code = e.code;
    });
    const double askedAt = Now();
    Sdk().LoadInterstitial(kInter);
    // Both times start at -1, so their sum is -2 while nothing has arrived. Either one set to a
    // time of zero or more lifts the sum to at least -1 and fails the check.
    EXPECT_LT(loadedAt + failedAt, -1.5) << "nothing arrives within the call";
    ASSERT_TRUE(RunUntil([&] { return loadedAt >= 0 || failedAt >= 0; }, f.latency + 1));
    const double at = f.loads ? loadedAt : failedAt;
    // Notices come on frame boundaries, so the measured wait can be off by about a frame. The
    // tolerance is one and a half frames, 25 milliseconds.
    EXPECT_NEAR(at - askedAt, f.latency, 1.5 / 60);
    EXPECT_EQ(Sdk().IsInterstitialReady(kInter), f.loads);
    if (!f.loads) {
        EXPECT_EQ(code, AdMediation::kNoFill);
    }
}

INSTANTIATE_TEST_SUITE_P(Script, MediationLoads,
                         ::testing::Values(Fill{1.0, 0.5, true}, Fill{1.0, 3.0, true}, Fill{0.0, 0.5, false},
                                           Fill{0.0, 2.0, false}),
                         [](const auto& info) {
                             // A test name can't hold a decimal point, so latency is given in
                             // tenths: 0.5 seconds filled becomes FilledAfter5Tenths, 3 seconds
                             // becomes FilledAfter30Tenths.
                             return std::string(info.param.loads ? "Filled" : "Unfilled") + "After" +
                                    std::to_string(static_cast<int>(info.param.latency * 10)) + "Tenths";
                         });

TEST_F(Mediation, TheSameSeedFillsTheSameLoadsAndAnotherSeedOthers) {
    // Resets the service on each call, so a run depends on its seed alone and not on the draws or
    // handlers of the run before.
    auto outcomes = [&](int seed) {
        Sdk().Reset();
        Script({{"seed", seed}, {"fill_rate", 0.5}, {"latency_seconds", {0.1, 0.1}}});
        Initialise();
        std::string seen;
        // Keeps the network name as well as the plus, so equal strings mean the same fills from
        // the same networks in the same order.
        Sdk().Rewarded.OnAdLoaded.Add([&](const std::string&, const AdInfo& a) { seen += "+" + a.networkName + " "; });
        Sdk().Rewarded.OnAdLoadFailed.Add([&](const std::string&, const AdErrorInfo&) { seen += "- "; });
        for (int i = 0; i < 24; ++i) { // a unit of its own each time, so no load waits for a show
            // Sixteen hexadecimal digits and the terminating zero; the first unit is
            // 000000000000ab00.
            char unit[17];
            std::snprintf(unit, sizeof unit, "%016x", 0xab00 + i);
            Sdk().LoadRewardedAd(unit);
            // Twice the scripted latency, so each load has its answer before the next begins and
            // the string keeps their order.
            Run(0.2);
        }
        return seen;
    };
    const std::string first = outcomes(11);
    // With neither of these signs missing, the seed is shown to mix fills and failures; an
    // all-equal string would make the comparisons below say little.
    EXPECT_NE(first.find('+'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
    EXPECT_EQ(outcomes(11), first);
    EXPECT_NE(outcomes(12), first);
}

TEST_F(Mediation, ARewardedShowIsDisplayedPaysEarnsAtTheEndAndIsHiddenOnClose) {
    // The ad runs 6 seconds and can't be closed sooner, so a look after 5 seconds falls before
    // both the reward and the close button.
    Script({{"rewarded", {{"seconds", 6}, {"close_after_seconds", 6}, {"ecpm_usd", {8, 30}}}}});
    Initialise();
    std::vector<std::string> notices;
    AdInfo paid;
    auto& r = Sdk().Rewarded;
    r.OnAdDisplayed.Add([&](const std::string&, const AdInfo&) { notices.push_back("displayed"); });
    r.OnAdRevenuePaid.Add([&](const std::string&, const AdInfo& a) {
        notices.push_back("revenue");
        paid = a;
    });
    r.OnAdReceivedReward.Add([&](const std::string&, const AdReward&, const AdInfo&) { notices.push_back("reward"); });
    r.OnAdHidden.Add([&](const std::string&, const AdInfo&) { notices.push_back("hidden"); });
    Sdk().LoadRewardedAd(kRewarded);
    ASSERT_TRUE(RunUntil([&] { return Sdk().IsRewardedAdReady(kRewarded); }));
    Sdk().ShowRewardedAd(kRewarded, "player_revive");
    // Showing raises nothing within the call itself; the notices come with later frames, so
    // callers may still set things up after it.
    EXPECT_TRUE(notices.empty());
    Run(5);
    EXPECT_EQ(notices, (std::vector<std::string>{"displayed", "revenue"}));
    Close();
    EXPECT_EQ(notices, (std::vector<std::string>{"displayed", "revenue", "reward", "hidden"}));
    EXPECT_EQ(paid.adFormat, "REWARDED");
    EXPECT_EQ(paid.placement, "player_revive");
    EXPECT_EQ(paid.adUnitIdentifier, kRewarded);
    EXPECT_FALSE(paid.networkName.empty());
    // The script gives earnings per thousand impressions, while revenue is for a single one: 8 to
    // 30 dollars become 0.008 to 0.03.
    EXPECT_GE(paid.revenue, 8.0 / 1000);
    EXPECT_LE(paid.revenue, 30.0 / 1000);
    EXPECT_FALSE(Sdk().IsRewardedAdReady(kRewarded)) << "a shown ad is used up";
}

struct Failure {
    const char* name;
    nlohmann::json script;
    bool load;     // load before showing
    bool occupied; // another full-screen ad is up
    int code;
};

class MediationShowFails : public Mediation, public ::testing::WithParamInterface<Failure> {};

TEST_P(MediationShowFails, WithADisplayFailedNoticeAndNothingOnScreen) {
    const Failure& f = GetParam();
    Script(f.script);
    Initialise();
    // Puts a rewarded ad on screen and leaves it there, so the interstitial under test meets an
    // occupied screen.
    if (f.occupied) {
        Sdk().LoadRewardedAd(kRewarded);
        ASSERT_TRUE(RunUntil([&] { return Sdk().IsRewardedAdReady(kRewarded); }));
        Sdk().ShowRewardedAd(kRewarded, "first");
    }
    if (f.load) {
        Sdk().LoadInterstitial(kInter);
        ASSERT_TRUE(RunUntil([&] { return Sdk().IsInterstitialReady(kInter); }));
    }
    std::vector<int> codes;
    int displayed = 0;
    Sdk().Interstitial.OnAdDisplayFailed.Add(
        [&](const std::string&, const AdErrorInfo& e, const AdInfo&) { codes.push_back(e.code); });
    Sdk().Interstitial.OnAdDisplayed.Add([&](const std::string&, const AdInfo&) { ++displayed; });
    Sdk().ShowInterstitial(kInter, "level_complete");
    Run(0.5);
    // Comparing the whole list demands exactly one notice; a repeated one would fail as surely as
    // a wrong code.
    EXPECT_EQ(codes, std::vector<int>{f.code});
    EXPECT_EQ(displayed, 0);
    // With the screen occupied, the first ad has to stay up; otherwise nothing may be showing.
    EXPECT_EQ(AdOverlay::Instance().FullScreenShowing(), f.occupied);
}

// The scripted row loads normally and fails only on display, which separates it from the row that
// never loaded. In the last row both ads are loaded, so the busy screen is the sole reason left.
INSTANTIATE_TEST_SUITE_P(
    Show, MediationShowFails,
    ::testing::Values(
        Failure{"NotLoaded", nlohmann::json::object(), false, false, AdMediation::kAdNotReady},
        Failure{"Scripted", {{"interstitial", {{"fail_displays", 1}}}}, true, false, AdMediation::kScriptedFailure},
        Failure{"AnotherShowing", nlohmann::json::object(), true, true, AdMediation::kFullscreenAdAlreadyShowing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mediation, OfflineLoadsFailWithNoNetwork) {
    Initialise();
    // Switched only after initialising, so it is the load that meets the missing network and not
    // the start of the service.
    Application::SetReachabilityMode(ReachabilityMode::Offline);
    int code = 0;
    Sdk().Interstitial.OnAdLoadFailed.Add([&](const std::string&, const AdErrorInfo& e) { code = e.code; });
    Sdk().LoadInterstitial(kInter);
    Run(1);
    EXPECT_EQ(code, AdMediation::kNoNetwork);
}

TEST_F(Mediation, ABannerLoadsWhenCreatedShowsWhenAskedAndPaysOncePerCreativeSeen) {
    Script({{"banner", {{"refresh_seconds", 10}}}});
    Initialise();
    int loads = 0, paid = 0;
    Sdk().Banner.OnAdLoaded.Add([&](const std::string&, const AdInfo&) { ++loads; });
    Sdk().Banner.OnAdRevenuePaid.Add([&](const std::string&, const AdInfo&) { ++paid; });
    Sdk().CreateBanner(kBanner, AdViewPosition::BottomCenter);
    // Covers the half-second load. Creating the banner is enough to start it, but nothing is drawn
    // until it is shown.
    Run(1);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(AdOverlay::Instance().AdViewShowing(AdFormat::Banner));
    Run(20); // hidden: no refresh, no impression
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(paid, 0);
    Sdk().ShowBanner(kBanner);
    Run(0.1);
    EXPECT_TRUE(AdOverlay::Instance().AdViewShowing(AdFormat::Banner));
    EXPECT_EQ(paid, 1) << "the creative loaded at creation, seen now";
    Run(1);
    EXPECT_EQ(loads, 2) << "the refresh that fell due while hidden comes once it is seen";
    EXPECT_EQ(paid, 2);
    Sdk().HideBanner(kBanner);
    // No frame runs between hiding and showing, and the creative stays the same, so the count of
    // paid impressions must not move.
    Sdk().ShowBanner(kBanner);
    Run(0.1);
    EXPECT_EQ(paid, 2) << "the same creative again is no new impression";
    // Long enough for one more refresh after 10 seconds and its half-second load, but far too
    // short for a second, so both counts rise by exactly one.
    Run(10.5);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(paid, 3);
}

// Every log line, whatever its tag.
class AllLogLines {
public:
    AllLogLines() {
        // The sink holds this object's address, so the object has to stay where it is until the
        // destructor takes the sink out. The mutex member already rules out copying.
        id_ = Log::AddSink([this](LogLevel, std::string_view tag, std::string_view text) {
            std::lock_guard lock(m_);
            // The views are copied into a string, since they need not outlive the call.
            lines_.push_back(std::string(tag) + " " + std::string(text));
        });
    }
    ~AllLogLines() { Log::RemoveSink(id_); }
    bool Mention(const std::string& s) {
        // A line may be logged from another thread during the search, and a push_back could move
        // the vector's contents.
        std::lock_guard lock(m_);
        for (auto& l : lines_)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
    size_t size() {
        std::lock_guard lock(m_);
        return lines_.size();
    }

private:
    int id_ = 0;
    std::mutex m_;
    std::vector<std::string> lines_;
};

TEST_F(Mediation, TheKeyDecidesInitialisationAndIsNeverLogged) {
    // The whole key, one without its first character, one with a character outside its alphabet at
    // the end, and an empty one. Only the first may initialise.
    for (const std::string& key : {kKey, kKey.substr(1), kKey.substr(0, 85) + "!", std::string()}) {
        Sdk().Reset();
        AllLogLines log;
        bool success = false;
        // Added before Initialise, which starts the service and waits for the notice, so success
        // is set by the time it returns.
        Sdk().OnSdkInitialized.Add([&](const SdkConfiguration& c) { success = c.isSuccessfullyInitialized; });
        Initialise(key);
        Sdk().ShowMediationDebugger();
        EXPECT_EQ(success, key == kKey) << key;
        // Proves that the sink was receiving lines; with an empty log the search below would pass
        // without having looked at anything.
        EXPECT_GT(log.size(), 0u);
        if (!key.empty()) {
            // Looks for 30 characters from the middle, so a key logged with its ends cut off is
            // found too. The empty key is skipped because substr would throw for a start beyond
            // its end.
            EXPECT_FALSE(log.Mention(key.substr(10, 30))) << "the key reached the log";
        }
    }
}

} // namespace
