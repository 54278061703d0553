// The remote-configuration client against the real config server over loopback: fetch and activate,
// the minimum fetch interval, throttling, failures, a server that never answers; the reader of served
// entries; the crash-reporting dependency check.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "../../support/ConfigServer.h"
#include "../../support/TestDir.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/services/CrashReporting.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/services/ServedEntries.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test gets its own world, directory and client. A test starts a server, points the settings
// at it and then runs frames by hand, since completions are delivered from inside world.Frame and
// nothing arrives while no frame runs.
class RemoteConfigServiceTest : public ::testing::Test {
protected:
    fs::path dir = testsupport::FreshTestDir("spokes_rc_");
    World world;
    RemoteConfigService& rc = world.GetSystem<RemoteConfigService>();
    // Taken while the fixture is built, on the thread that runs the test and its frames;
    // completions compare their own thread with it.
    const std::thread::id mainThread = std::this_thread::get_id();
    // True just while world.Frame runs, so a completion can tell whether a frame delivered it.
    bool inFrame = false;

    // The settings are process-wide, so they are emptied to keep the next test from asking this
    // one's server. Servers are locals of the test body and have ended by now, so their directory
    // can go.
    void TearDown() override {
        Settings::SetJson(nlohmann::json::object());
        fs::remove_all(dir);
    }
    // Hands over a whole settings object holding just this address, so call it again for each new
    // server.
    void PointAt(const std::string& url) { Settings::SetJson({{"urls", {{"remote_config", url}}}}); }

    // Frames with a short real pause each until done() or `seconds` of wall time; the longest frame's
    // wall time goes to longestFrame.
    template <class Pred> bool Pump(Pred done, double seconds = 10) {
        // The deadline uses the steady clock, which a change of the system time does not move.
        // done() is asked before each frame and once more at the end, so a condition met by the
        // last frame still counts, and one that holds at the start runs no frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            // Gives the server and the client's background work time to run. It lies outside the
            // timed stretch, so longestFrame measures world.Frame alone.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const auto t0 = std::chrono::steady_clock::now();
            inFrame = true;
            world.Frame(1.0 / 60);
            inFrame = false;
            longestFrame =
                std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return done();
    }
    // Fetches and runs frames until the answer comes. With no answer within Pump's 10 seconds the
    // result is empty, which equals no FetchOutcome, so the caller's comparison fails instead of
    // hanging. The default expiry of 0 makes the client ask the server even when it has a recent
    // answer.
    std::optional<FetchOutcome> Fetch(double expiry = 0) {
        std::optional<FetchOutcome> out;
        rc.FetchAsync(expiry, [&](FetchOutcome o) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            EXPECT_TRUE(inFrame);
            out = o;
        });
        EXPECT_FALSE(out) << "answered inside the call";
        Pump([&] { return out.has_value(); });
        return out;
    }
    // The bool handed to the completion is ignored; callers judge the activation by what GetValue
    // returns afterwards.
    void Activate() {
        bool done = false;
        rc.ActivateAsync([&](bool) { done = true; });
        EXPECT_FALSE(done);
        Pump([&] { return done; });
    }
    // In seconds, the maximum over all Pump calls of one test.
    double longestFrame = 0;
};

TEST_F(RemoteConfigServiceTest, FetchedEntriesServeOnlyOnceActivatedAndDefaultsFillTheRest) {
    testsupport::ConfigServer server(dir, {{"ab_test_group", "group_b"}, {"ad_delay", "45"}});
    ASSERT_TRUE(server.running());
    PointAt(server.Url());
    bool set = false;
    rc.SetDefaultsAsync({{"ab_test_group", "default"}, {"ad_start_level", "0"}}, [&] { set = true; });
    EXPECT_FALSE(set);
    ASSERT_TRUE(Pump([&] { return set; }));

    EXPECT_EQ(Fetch(), FetchOutcome::Completed);
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Success);
    // Five seconds of slack cover the whole-second clock and the time the frames take.
    EXPECT_NEAR(rc.Info().fetchTime, static_cast<double>(Clock::UnixSeconds()), 5);
    EXPECT_EQ(rc.GetValue("ab_test_group").StringValue(), "default"); // fetched, not yet active
    Activate();
    EXPECT_EQ(rc.GetValue("ab_test_group").StringValue(), "group_b");
    EXPECT_TRUE(rc.GetValue("ab_test_group").fromServer);
    EXPECT_EQ(rc.GetValue("ad_delay").LongValue(), 45);
    EXPECT_EQ(rc.GetValue("ad_start_level").StringValue(), "0"); // not served: the default
    EXPECT_FALSE(rc.GetValue("ad_start_level").fromServer);
    EXPECT_EQ(rc.GetValue("unknown").StringValue(), "");
    EXPECT_EQ(server.Served().size(), 1u);
}

TEST_F(RemoteConfigServiceTest, AFetchWithinTheMinimumIntervalIsServedFromTheLastAnswer) {
    testsupport::ConfigServer server(dir, {{"ab_test_group", "a"}});
    ASSERT_TRUE(server.running());
    PointAt(server.Url());
    // A long interval does not hold back the first fetch, as there is no earlier answer to serve;
    // the count of 1 after the second call confirms that this one went out.
    ASSERT_EQ(Fetch(3600), FetchOutcome::Completed);
    // Changing the served value makes the later fetch visible: "b" can reach the client only
    // through the second request.
    server.SetEntries({{"ab_test_group", "b"}});
    ASSERT_EQ(Fetch(3600), FetchOutcome::Completed); // young enough: no request
    EXPECT_EQ(rc.requestsSent(), 1);
    ASSERT_EQ(Fetch(0), FetchOutcome::Completed); // an interval of 0 always asks
    EXPECT_EQ(rc.requestsSent(), 2);
    Activate();
    EXPECT_EQ(rc.GetValue("ab_test_group").StringValue(), "b");
    EXPECT_EQ(server.Served().size(), 2u);
}

TEST_F(RemoteConfigServiceTest, A429BacksOffForRetryAfterWithoutAskingAgain) {
    testsupport::ConfigServer server(dir, {{"ab_test_group", "a"}}, "429", {"--retry-after", "120"});
    ASSERT_TRUE(server.running());
    PointAt(server.Url());
    const double before = static_cast<double>(Clock::UnixSeconds());
    ASSERT_EQ(Fetch(), FetchOutcome::Faulted);
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // The end is an absolute time in Unix seconds, not a span: a fetch at 1000 with a retry after
    // 120 is throttled until about 1120.
    EXPECT_NEAR(rc.Info().throttledEndTime, before + 120, 5);
    // Fetch passes an expiry of 0, so the minimum interval cannot be what stops this request; the
    // throttle is. The counts of 1 on both client and server confirm it.
    ASSERT_EQ(Fetch(), FetchOutcome::Faulted); // still throttled: the server is left alone
    EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(rc.requestsSent(), 1);
    EXPECT_EQ(server.Served().size(), 1u);
}

TEST_F(RemoteConfigServiceTest, WithoutRetryAfterTheBackOffDoubles) {
    // With a retry value of 0 the length of the back-off comes from the client's own
    // kFirstBackOffSeconds.
    testsupport::ConfigServer server(dir, {{"ab_test_group", "a"}}, "429", {"--retry-after", "0"});
    ASSERT_TRUE(server.running());
    PointAt(server.Url());
    const double before = static_cast<double>(Clock::UnixSeconds());
    ASSERT_EQ(Fetch(), FetchOutcome::Faulted);
    EXPECT_NEAR(rc.Info().throttledEndTime, before + RemoteConfigService::kFirstBackOffSeconds, 5);
}

// A refused answer keeps nothing: the values stay what they were, and the failure reads as an error.
TEST_F(RemoteConfigServiceTest, AnErrorOrGarbageLeavesTheValuesAsTheyWere) {
    // The same client goes through both rounds. The second must fail as Error, not Throttled, so a
    // plain 500 may not start a back-off that would swallow the next fetch.
    for (const char* mode : {"500", "garbage"}) {
        testsupport::ConfigServer server(dir / mode, {{"ab_test_group", "served"}}, mode);
        ASSERT_TRUE(server.running()) << mode;
        PointAt(server.Url());
        std::vector<std::string> warnings;
        // The sink writes to the local list above, so it is removed as soon as the fetch is over,
        // before that list goes out of scope.
        int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
            if (level == LogLevel::Warning) warnings.emplace_back(text);
        });
        EXPECT_EQ(Fetch(), FetchOutcome::Faulted) << mode;
        Log::RemoveSink(sink);
        EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Failure) << mode;
        EXPECT_EQ(rc.Info().lastFetchFailureReason, FetchFailureReason::Error) << mode;
        // Activating after the failure brings out anything the client might have kept from the
        // refused answer.
        Activate();
        EXPECT_EQ(rc.GetValue("ab_test_group").StringValue(), "") << mode;
        ASSERT_FALSE(warnings.empty()) << mode;
    }
}

// The fetch time-out is the wait for the server to be reached; an answer that never comes leaves the
// fetch pending for the read time-out, and frames keep coming meanwhile.
TEST_F(RemoteConfigServiceTest, AServerThatNeverAnswersLeavesTheFetchPendingAndTheFramesRunning) {
    testsupport::ConfigServer server(dir, {{"ab_test_group", "a"}}, "never");
    ASSERT_TRUE(server.running());
    PointAt(server.Url());
    bool set = false;
    // The 500 is in milliseconds: the 2.0 seconds pumped below are four times as long.
    rc.SetConfigSettingsAsync({500, 0}, [&] { set = true; });
    ASSERT_TRUE(Pump([&] { return set; }));
    std::optional<FetchOutcome> out;
    rc.FetchAsync([&](FetchOutcome o) { out = o; });
    int frames = 0;
    // The first half of the condition is always true and is there to count. Pump asks before each
    // frame and again on return, so the count runs slightly above the number of frames.
    Pump([&] { return ++frames > 0 && out.has_value(); }, 2.0); // four times the fetch time-out
    EXPECT_FALSE(out.has_value());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Pending);
    // A loose bound for slow machines: with pauses of 2 ms, two seconds have room for up to about
    // 1000 frames.
    EXPECT_GT(frames, 100);
    // Half the fetch time-out, so a frame that waited out the connection would fail this.
    EXPECT_LT(longestFrame, 0.25);
    // A second caller joins the fetch under way.
    std::optional<FetchOutcome> second;
    rc.FetchAsync([&](FetchOutcome o) { second = o; });
    // A condition that never holds makes Pump run for the full time, here to give a wrong
    // completion its chance to appear.
    Pump([] { return false; }, 0.2);
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(rc.requestsSent(), 1);
}

// A completion whose owner is gone is dropped.
TEST_F(RemoteConfigServiceTest, ACompletionOfADestroyedOwnerNeverRuns) {
    testsupport::ConfigServer server(dir, {{"ab_test_group", "a"}});
    ASSERT_TRUE(server.running());
    PointAt(server.Url());
    GameObject& owner = GameObject::Create("Owner");
    bool ran = false, other = false;
    rc.FetchAsync(
        0, [&](FetchOutcome) { ran = true; }, &owner);
    // The control: it asks for the same thing without an owner. Once it has been answered, the
    // silence of the first completion means dropped and not merely late.
    rc.FetchAsync(0, [&](FetchOutcome) { other = true; });
    // Destroyed before any frame has run, so the first completion cannot have been delivered yet.
    DestroyImmediate(owner);
    ASSERT_TRUE(Pump([&] { return other; }));
    EXPECT_FALSE(ran);
}

// Of eight entries three are kept, the whole number and the boolean as text. The other five are
// counted as skipped: a fraction, a list, a key with a space and "!", a text of 2000 characters
// and one with a line break.
TEST(ServedEntries, ReadsTextsAndLeavesOutWhatIsNotOne) {
    ServedEntries e;
    std::string error;
    ASSERT_TRUE(ServedEntries::Parse(R"({"entries": {"ab_test_group": "b", "ad_delay": 45, "enable_appopen": true,
        "ratio": 0.5, "list": [1], "bad key!": "x", "long": ")" +
                                         std::string(2000, 'x') + R"(", "ctl": "a\nb"}})",
                                     e, error))
        << error;
    EXPECT_EQ(e.values, (std::map<std::string, std::string>{
                            {"ab_test_group", "b"}, {"ad_delay", "45"}, {"enable_appopen", "true"}}));
    EXPECT_EQ(e.skipped.size(), 5u);
}

TEST(ServedEntries, RefusesAWholeAnswerThatIsNoEntriesObjectOrTooLarge) {
    struct Case {
        std::string body;
        const char* why;
    };
    std::string many = R"({"entries": {)";
    // The bound is inclusive, so the body holds one entry more than allowed: with a limit of 3 it
    // would run from k0 to k3.
    for (size_t i = 0; i <= ServedEntries::kMaxEntries; ++i)
        many += (i ? "," : "") + ("\"k" + std::to_string(i) + "\": \"v\"");
    many += "}}";
    // The blank body is one byte over the limit and must be refused for its size, although blanks
    // are no JSON either. The text with a leading zero byte passes its length, 9, as a plain
    // literal would end at once.
    for (const Case& c : {Case{"", "JSON"}, Case{std::string("\x00{entries", 9), "JSON"}, Case{"[1,2]", "entries"},
                          Case{R"({"entries": "x"})", "entries"}, Case{R"({"values": {}})", "entries"},
                          Case{std::string(ServedEntries::kMaxBodyBytes + 1, ' '), "bytes"}, Case{many, "entries"},
                          Case{std::string(5000, '[') + std::string(5000, ']'), "remote configuration"}}) {
        ServedEntries e;
        // Filled beforehand to show that a refusal clears the output and does not leave old values
        // standing.
        e.values["kept"] = "no";
        std::string error;
        EXPECT_FALSE(ServedEntries::Parse(c.body, e, error)) << c.body.substr(0, 40);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_TRUE(e.values.empty());
    }
}

class CrashReportingTest : public ::testing::Test {
protected:
    World world;
    CrashReporting& crash = world.GetSystem<CrashReporting>();
    void TearDown() override { Settings::SetJson(nlohmann::json::object()); }
    // Starts the check and runs up to 2000 frames, each after a pause of 1 ms, until the status
    // arrives. An empty result means that it never did, and the caller's comparison then fails.
    std::optional<DependencyStatus> Check() {
        std::optional<DependencyStatus> out;
        crash.CheckAndFixDependenciesAsync([&](DependencyStatus s) { out = s; });
        EXPECT_FALSE(out);
        for (int i = 0; i < 2000 && !out; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world.Frame(1.0 / 60);
        }
        return out;
    }
};

TEST_F(CrashReportingTest, TheDependencyCheckAnswersOnTheMainThreadWithTheStatus) {
    struct Case {
        nlohmann::json settings;
        DependencyStatus expected;
    };
    // No server is started here, so Available has to come from the settings holding an address.
    // The third case has the same address and differs just in the switch, which must win.
    for (const Case& c :
         {Case{{{"urls", {{"remote_config", "http://127.0.0.1:1/config"}}}}, DependencyStatus::Available},
          Case{nlohmann::json::object(), DependencyStatus::UnavailableInvalid},
          Case{{{"urls", {{"remote_config", "http://127.0.0.1:1/config"}}}, {"crash_reporting", {{"enabled", false}}}},
               DependencyStatus::UnavailableDisabled}}) {
        Settings::SetJson(c.settings);
        EXPECT_EQ(Check(), c.expected) << c.settings.dump();
    }
}

// Throws on each update. The tests call world.Frame without a try, so the frame itself has to
// catch what a component lets out.
struct Thrower : Behaviour {
    SPOKES_COMPONENT(Thrower)
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(CrashReportingTest, OnceSwitchedOnAnExceptionAComponentLetOutIsAFatalReport) {
    GameObject::Create("Quiet").AddComponent<Thrower>();
    world.Frame(1.0 / 60);
    EXPECT_TRUE(crash.fatalReports().empty()); // not switched on yet
    crash.SetReportUncaughtExceptionsAsFatal(true);
    world.Frame(1.0 / 60);
    // Exactly one report after two throwing frames: the exception from before the switch is not
    // reported afterwards. The assertion also guards the [0] below.
    ASSERT_EQ(crash.fatalReports().size(), 1u);
    EXPECT_NE(crash.fatalReports()[0].find("boom"), std::string::npos);
}

} // namespace
