// Uploads to a collector on loopback: batches arrive and are marked sent, errors are retried with backoff,
// a silent collector blocks neither frames nor Stop, and nothing leaves the machine without an address.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "../support/LoopbackHttpServer.h"
#include "AnalyticsTestSupport.h"
#include "analytics/AnalyticsBackend.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsSender.h"
#include "analytics/FirebaseAnalyticsManager.h"
#include "platform/core/World.h"
#include "platform/services/EventUploader.h"

using engine::EventStore;
using engine::EventUploader;

namespace {

// Fixture for tests that run an uploader against the one shared EventStore. The usual order is to
// log events, flush, start, wait for a condition and stop. The store is open when a test begins,
// and tests that close it reopen it.
class Upload : public AnalyticsTest {
protected:
    // Timings that let an upload and its retries finish in a fraction of a second. A batch size of
    // 3 splits a handful of events into several requests: 8 go out as 3, 3 and 2.
    EventUploader::Options Fast(const std::string& url) {
        EventUploader::Options o;
        o.url = url;
        o.batchSize = 3;
        o.intervalSeconds = 0.02;
        o.firstBackoffSeconds = 0.02;
        o.maxBackoffSeconds = 0.1;
        o.requestTimeoutSeconds = 10;
        return o;
    }
    // Reads the rows back from the store rather than trusting the uploader's counters. A refused
    // row has a state of its own and is not counted.
    size_t SentCount() {
        size_t n = 0;
        for (auto& r : Stored())
            n += r.sent == 1;
        return n;
    }
    // Keeps the batch's order, which the order checks rely on. The elements are const, so the key
    // "name" must already be there.
    static std::vector<std::string> NamesOf(const nlohmann::json& batch) {
        std::vector<std::string> names;
        for (auto& e : batch)
            names.push_back(e["name"].get<std::string>());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(Upload, BatchesArriveInOrderAsJsonArraysAndAreMarkedSent) {
    testnet::LoopbackHttpServer collector;
    // Each call stores two events: one with the level in its name, and level_loaded with the level
    // in its params.
    for (int i = 1; i <= 3; ++i)
        AnalyticsManager::LogLevelLoadEvent(i);                         // 6 events
    AnalyticsManager::LogSessionStartEvent();                           // 8
    FirebaseAnalyticsManager::LogStringEvent("crashlog: kept at home"); // not asked for: stays
    // Flushed before the uploader starts, so its first round finds the complete set. Events still
    // arriving could be split into other batches than those checked below.
    EventStore::Instance().Flush();

    EventUploader uploader(EventStore::Instance(), engine::CreateWebUploadTransport());
    ASSERT_TRUE(uploader.Start(Fast(collector.Url("/collect"))));
    // Eight events in batches of three need three requests. The diagnostics row is not among the
    // services sent, so it adds none.
    ASSERT_TRUE(WaitFor([&] { return uploader.batchesSent() == 3; }));
    uploader.Stop();

    const auto seen = collector.Seen();
    ASSERT_EQ(seen.size(), 3u);
    std::vector<nlohmann::json> batches;
    for (auto& p : seen) {
        EXPECT_EQ(p.method, "POST");
        EXPECT_EQ(p.path, "/collect");
        EXPECT_EQ(p.headers.at("content-type"), "application/json");
        batches.push_back(nlohmann::json::parse(p.body));
        ASSERT_TRUE(batches.back().is_array());
    }
    EXPECT_EQ(NamesOf(batches[0]), (Names{"level_load:level_1", "level_loaded", "level_load:level_2"}));
    EXPECT_EQ(NamesOf(batches[1]), (Names{"level_loaded", "level_load:level_3", "level_loaded"}));
    EXPECT_EQ(NamesOf(batches[2]), (Names{"session_start", "session_start"}));
    const auto& first = batches[0][0];
    EXPECT_EQ(first["service"], "game_analytics");
    EXPECT_EQ(first["type"], "design");
    EXPECT_TRUE(first["params"].is_object());
    EXPECT_TRUE(first["at"].is_string());
    EXPECT_TRUE(first["seq"].is_number_integer());
    EXPECT_EQ(batches[0][1]["params"], nlohmann::json({{"level", "1"}}));

    const auto rows = Stored();
    for (auto& r : rows)
        EXPECT_EQ(r.sent, r.rec.service == "diagnostics" ? 0 : 1) << r.rec.name;
}

TEST_F(Upload, ServerErrorIsRetriedWithBackoffUntilAccepted) {
    LogCapture log("analytics");
    testnet::LoopbackHttpServer collector;
    // The first two requests get these answers and the next is accepted, so one batch takes three
    // requests: 500, 503, then success.
    collector.Script({500, 503});
    AnalyticsManager::LogSessionStartEvent();
    EventStore::Instance().Flush();

    EventUploader uploader(EventStore::Instance(), engine::CreateWebUploadTransport());
    ASSERT_TRUE(uploader.Start(Fast(collector.Url("/collect"))));
    ASSERT_TRUE(WaitFor([&] { return uploader.batchesSent() == 1; }));
    uploader.Stop();

    const auto seen = collector.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].body, seen[1].body); // the same batch again
    EXPECT_EQ(seen[1].body, seen[2].body);
    EXPECT_EQ(uploader.failures(), 2u);
    EXPECT_EQ(uploader.currentBackoff(), 0); // back to normal after the success
    EXPECT_EQ(SentCount(), 2u);
    // One line for the run of failures, one when it works again.
    const auto lines = log.lines();
    // The 503 adds no line of its own; the first line names the 500 that began the run.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("HTTP 500"), std::string::npos) << lines[0];
}

TEST_F(Upload, SilentCollectorBlocksNeitherFramesNorStop) {
    testnet::LoopbackHttpServer collector;
    AnalyticsManager::LogSessionStartEvent();
    EventStore::Instance().Flush();
    auto options = Fast(collector.Url("/never"));
    options.requestTimeoutSeconds = 600; // only Stop can end the wait in this test
    EventUploader uploader(EventStore::Instance(), engine::CreateWebUploadTransport());
    ASSERT_TRUE(uploader.Start(options));
    // Without this wait Stop could come before the request went out, and no hanging request would
    // be tested.
    ASSERT_TRUE(WaitFor([&] { return collector.seenCount() == 1; })); // the request is now hanging

    // Frames go on, and their events reach the disk, while the upload waits.
    engine::World world;
    engine::GameObject::Create("Sender").AddComponent<AnalyticsSender>();
    for (int i = 0; i < 30; ++i) {
        EventManager::DoFireLoadLevel();
        world.Frame(1.0 / 60);
    }
    // Two rows from the session start and two for each of the 30 loads: 2 + 30 * 2 = 62.
    EXPECT_EQ(Stored().size(), 62u);

    // The request may take 600 s, so this returns early just because Stop breaks off the wait.
    uploader.Stop(); // abandons the hanging request
    EXPECT_FALSE(uploader.running());
    EXPECT_EQ(collector.answered(), 0u);
    EXPECT_EQ(uploader.batchesSent(), 0u);
    EXPECT_EQ(SentCount(), 0u); // all still waiting for the next run
}

TEST_F(Upload, UploadedHistoryIsCappedLikeTheUnsentEvents) {
    testnet::LoopbackHttpServer collector;
    EventStore::Instance().Close();
    ASSERT_TRUE(EventStore::Instance().Open(StorePath(), 4));
    for (int i = 1; i <= 3; ++i)
        AnalyticsManager::LogLevelLoadEvent(i); // 6, two over the cap
    EventStore::Instance().Flush();
    EventUploader uploader(EventStore::Instance(), engine::CreateWebUploadTransport());
    ASSERT_TRUE(uploader.Start(Fast(collector.Url("/collect"))));
    // Waits on the store and not on a batch count, because the number of requests depends on how
    // many rows the cap has left.
    ASSERT_TRUE(WaitFor([&] { return EventStore::Instance().UnsentCount() == 0; }));
    // The uploader is still running, so a later round picks these two up. They push out the two
    // rows of level 2, leaving levels 3 and 4.
    AnalyticsManager::LogLevelLoadEvent(4);
    EventStore::Instance().Flush();
    ASSERT_TRUE(WaitFor([&] { return EventStore::Instance().UnsentCount() == 0; }));
    uploader.Stop();
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 4u); // the newest four, all sent
    EXPECT_EQ(rows.front().rec, GA("level_load:level_3"));
    EXPECT_EQ(rows.back().rec, BBLevel("level_loaded", 4));
}

TEST_F(Upload, NothingLeavesTheMachineWithoutACollectorAddress) {
    // Accepts whatever arguments it is given and fails the test when called. ADD_FAILURE is used
    // because the ASSERT macros return no value, which a lambda returning int does not allow.
    EventUploader uploader(EventStore::Instance(), [](auto&&...) -> int {
        ADD_FAILURE() << "no request may be made";
        return 200;
    });
    EXPECT_FALSE(uploader.Start(EventUploader::Options{}));
    EXPECT_FALSE(uploader.running());

    // With no collector in the settings the backend still opens the store, so events are recorded
    // here, but it starts no upload.
    EXPECT_TRUE(AnalyticsBackend::UploadOptionsFromSettings().url.empty());
    EventStore::Instance().Close();
    ASSERT_TRUE(AnalyticsBackend::Open(dataDir.string()));
    EXPECT_TRUE(EventStore::Instance().IsOpen());
    EXPECT_FALSE(AnalyticsBackend::Uploading());
    AnalyticsBackend::Close();
    ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
}

TEST_F(Upload, SettingsChooseTheCollectorAndWhetherDiagnosticsGo) {
    // url is the address expected to be used, empty where the setting is missing or refused;
    // diagnostics says whether that service is uploaded.
    struct Case {
        nlohmann::json analytics;
        std::string url;
        bool diagnostics;
    } cases[] = {
        {{{"collector_url", "http://127.0.0.1:9/c"}}, "http://127.0.0.1:9/c", false},
        {{{"collector_url", "https://collector.example/c"}, {"upload_diagnostics", true}},
         "https://collector.example/c",
         true},
        {{{"collector_url", "file:///etc/passwd"}}, "", false}, // refused, without logging the address
        {{{"collector_url", ""}}, "", false},
        {nlohmann::json::object(), "", false}, // no collector named: nothing leaves the machine
    };
    for (const auto& c : cases) {
        engine::Settings::SetJson({{"analytics", c.analytics}});
        LogCapture log("analytics");
        const auto o = AnalyticsBackend::UploadOptionsFromSettings();
        EXPECT_EQ(o.url, c.url) << c.analytics.dump();
        EXPECT_EQ(std::count(o.services.begin(), o.services.end(), "diagnostics"), c.diagnostics ? 1 : 0);
        // A refusal may be logged, but the line must not quote the address. Just the file address
        // contains this word.
        for (auto& line : log.lines())
            EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
    }
}

TEST_F(Upload, BackendUploadsFromSettingsIncludingDiagnosticsWhenAsked) {
    testnet::LoopbackHttpServer collector;
    // Set before Open, which decides from the settings whether to start uploading.
    engine::Settings::SetJson(
        {{"analytics", {{"collector_url", collector.Url("/collect")}, {"upload_diagnostics", true}}}});
    EventStore::Instance().Close();
    ASSERT_TRUE(AnalyticsBackend::Open(dataDir.string()));
    EXPECT_TRUE(AnalyticsBackend::Uploading());
    FirebaseAnalyticsManager::LogStringEvent("crashlog: load_interstitial_x");
    EventStore::Instance().Flush();
    // The diagnostics event is the one row here. It is sent because upload_diagnostics is on; in
    // the first test such a row stays at 0.
    ASSERT_TRUE(WaitFor([&] { return SentCount() == 1; }));
    AnalyticsBackend::Close();
    const auto seen = collector.Seen();
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(seen[0].body)[0]["service"], "diagnostics");
    ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
}

TEST_F(Upload, OfflineModeKeepsEventsHomeExceptOnLoopback) {
    engine::Application::SetReachabilityMode(engine::ReachabilityMode::Offline);
    // Called directly, without uploader or store. It returns the HTTP status, or a negative number
    // when there was no HTTP answer.
    auto post = engine::CreateWebUploadTransport();
    // 192.0.2.0/24 is reserved for documentation: were it tried, it would only time out.
    EXPECT_LT(post("http://192.0.2.1/collect", "[]", 30, {}), 0);
    testnet::LoopbackHttpServer collector;
    EXPECT_EQ(post(collector.Url("/collect"), "[]", 10, {}), 200);
    EXPECT_EQ(collector.seenCount(), 1u);
}

TEST_F(Upload, BadRowsAreRepairedOrRefusedOnceAndNeverStopTheUploads) {
    EventStore::Instance().Close();
    // Written into the database while the store is closed, so the rows bypass the logging calls.
    // One name holds two bytes that are not valid UTF-8, and one row's params are nested 100000
    // deep.
    PutRawRows(StorePath(), {{"game_analytics", "design", "good_before", "{}"},
                             {"game_analytics", "design", "skin_unlocked:skin_\xff\xfe", "{}"},
                             {"event_analytics", "custom", "deep", NestedParams(100000)},
                             {"event_analytics", "custom", "good_after", R"({"level":"3"})"}});
    ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
    LogCapture log("analytics");
    testnet::LoopbackHttpServer collector;
    {
        EventUploader uploader(EventStore::Instance(), engine::CreateWebUploadTransport());
        ASSERT_TRUE(uploader.Start(Fast(collector.Url("/collect"))));
        // A refused row must leave the unsent count too, or this would never reach 0 and the wait
        // would fail.
        ASSERT_TRUE(WaitFor([&] { return EventStore::Instance().UnsentCount() == 0; }));
        uploader.Stop();
        EXPECT_EQ(uploader.refused(), 1u);
    }
    Names names;
    for (auto& p : collector.Seen())
        for (auto& n : NamesOf(nlohmann::json::parse(p.body)))
            names.push_back(n);
    // Each invalid byte becomes one U+FFFD, so two bytes give two. The deep row is missing, yet
    // the row after it arrived.
    EXPECT_EQ(names, (Names{"good_before", "skin_unlocked:skin_\uFFFD\uFFFD", "good_after"}));
    std::vector<int> sent;
    for (auto& r : Stored())
        sent.push_back(r.sent);
    EXPECT_EQ(sent, (std::vector<int>{EventStore::kSent, EventStore::kSent, EventStore::kRefused, EventStore::kSent}));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nested deeper than 256"), std::string::npos) << lines[0];

    // The next start neither sends nor refuses them again.
    const size_t posts = collector.seenCount();
    EventUploader again(EventStore::Instance(), engine::CreateWebUploadTransport());
    ASSERT_TRUE(again.Start(Fast(collector.Url("/collect"))));
    // UnsentCount is already 0, so it cannot show that this uploader has looked at the store. Two
    // finished rounds can.
    ASSERT_TRUE(WaitFor([&] { return again.rounds() >= 2; }));
    again.Stop();
    EXPECT_EQ(collector.seenCount(), posts);
    EXPECT_EQ(again.refused(), 0u);
}

TEST_F(Upload, AnIntervalOutsideItsRangeFallsBackToTheDefaultWithAWarning) {
    testnet::LoopbackHttpServer collector;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // value is the interval asked for, used the one that must result. 10 is the default; 0.5 and
    // 86400 lie within the range.
    struct Case {
        double value, used;
    } cases[] = {{0, 10}, {-1, 10}, {1e308, 10}, {nan, 10}, {inf, 10}, {-inf, 10}, {0.5, 0.5}, {86400, 86400}};
    for (const auto& c : cases) {
        // Holds for NaN as well, since NaN compares unequal to everything: 10 != nan is true.
        const bool refused = c.used != c.value;
        // From the settings file: one warning naming the key, whichever layer catches it.
        {
            engine::Settings::SetJson(
                {{"analytics", {{"collector_url", collector.Url("/collect")}, {"upload_interval_seconds", c.value}}}});
            LogCapture log("analytics"), settingsLog("settings");
            EXPECT_EQ(AnalyticsBackend::UploadOptionsFromSettings().intervalSeconds, c.used) << c.value;
            auto lines = log.lines();
            for (auto& l : settingsLog.lines())
                lines.push_back(l);
            ASSERT_EQ(lines.size(), refused ? 1u : 0u) << c.value;
            if (refused) {
                EXPECT_NE(lines[0].find("analytics.upload_interval_seconds"), std::string::npos) << lines[0];
            }
        }
        // Handed to the uploader directly, it keeps its own range.
        LogCapture log("analytics");
        auto options = AnalyticsBackend::UploadOptionsFromSettings();
        // Puts the raw value back over the one the settings corrected, so the uploader's own check
        // meets it.
        options.intervalSeconds = c.value;
        EventUploader uploader(EventStore::Instance(), engine::CreateWebUploadTransport());
        ASSERT_TRUE(uploader.Start(options));
        EXPECT_EQ(uploader.options().intervalSeconds, c.used) << c.value;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), refused ? 1u : 0u) << c.value;
        if (!refused) continue;
        EXPECT_NE(lines[0].find("analytics.upload_interval_seconds"), std::string::npos) << lines[0];
        // With nothing to send, the thread waits: one round, not thousands.
        ASSERT_TRUE(WaitFor([&] { return uploader.rounds() >= 1; }));
        // At the default of 10 s no second round is due within 100 ms; an interval of 0 would have
        // let many pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(uploader.rounds(), 1u) << c.value;
    }
}

TEST_F(Upload, AnErrorOnTheUploadThreadIsLoggedAndTheRoundRetried) {
    LogCapture log("analytics");
    AnalyticsManager::LogSessionStartEvent();
    EventStore::Instance().Flush();
    // Atomic because the uploader's thread raises it while the test may read it. Declared before
    // the uploader, so it outlives the transport that refers to it.
    std::atomic<int> calls{0};
    EventUploader uploader(EventStore::Instance(), [&](auto&&...) -> int {
        // Calls 0 and 1 throw and the third returns 200. An exception that escaped the upload
        // thread would end the whole process.
        if (calls++ < 2) throw std::runtime_error("transport broke");
        return 200;
    });
    ASSERT_TRUE(uploader.Start(Fast("http://127.0.0.1:9/collect")));
    ASSERT_TRUE(WaitFor([&] { return EventStore::Instance().UnsentCount() == 0; }));
    uploader.Stop();
    EXPECT_EQ(calls, 3);
    const auto lines = log.lines();
    // Unlike after the HTTP failures above, no second line follows once it works again.
    ASSERT_EQ(lines.size(), 1u); // once for the run of errors
    EXPECT_NE(lines[0].find("transport broke"), std::string::npos) << lines[0];
}

} // namespace
