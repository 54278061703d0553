// The event store: call order across writer batches, the unsent cap, and a store that cannot be opened.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "AnalyticsTestSupport.h"
#include "analytics/AnalyticsBackend.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsSender.h"
#include "platform/core/World.h"

using engine::EventStore;

namespace {

using Store = AnalyticsTest;

TEST_F(Store, KeepsCallOrderAcrossWriterBatchesWithIsoTimes) {
    for (int i = 1; i <= 3000; ++i)
        AnalyticsManager::LogLevelLoadEvent(i); // the writer drains while we append
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 6000u);
    for (size_t i = 0; i < rows.size(); i += 2) {
        const std::string n = std::to_string(i / 2 + 1);
        EXPECT_EQ(rows[i].rec, GA("level_load:level_" + n)) << i;
        EXPECT_EQ(rows[i + 1].rec, BBLevel("level_loaded", static_cast<int>(i / 2 + 1))) << i;
    }
    EXPECT_TRUE(std::regex_match(rows[0].at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << rows[0].at;
    EXPECT_EQ(rows[0].sent, 0);
}

TEST_F(Store, KeepsAtMostTheCapOfUnsentEventsDroppingTheOldestWithOneLine) {
    LogCapture log("analytics");
    EventStore::Instance().Close();
    ASSERT_TRUE(EventStore::Instance().Open(StorePath(), 5));
    for (int i = 1; i <= 4; ++i)
        AnalyticsManager::LogLevelLoadEvent(i); // 8 events
    EventStore::Instance().Flush();
    for (int i = 5; i <= 6; ++i)
        AnalyticsManager::LogLevelLoadEvent(i); // and 4 more
    EXPECT_EQ(Recs(),
              (std::vector<Rec>{BBLevel("level_loaded", 4), GA("level_load:level_5"), BBLevel("level_loaded", 5),
                                GA("level_load:level_6"), BBLevel("level_loaded", 6)}));
    EXPECT_EQ(EventStore::Instance().UnsentCount(), 5u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("more than 5 unsent"), std::string::npos) << log.lines()[0];
}

TEST_F(Store, EventsOutliveTheRun) {
    AnalyticsManager::LogSessionStartEvent();
    EventStore::Instance().Close(); // what is queued is written first
    EXPECT_EQ(ReadStore(StorePath()).size(), 2u);
    ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
    AnalyticsManager::LogSessionEndEvent();
    EXPECT_EQ(Recs(),
              (std::vector<Rec>{GA("session_start"), BB("session_start"), GA("session_end"), BB("session_end")}));
}

TEST_F(Store, UnopenableStoreDropsEventsWithOneLineAndTheGameRunsOn) {
    EventStore::Instance().Close();
    engine::Settings::SetJson(
        {{"analytics", {{"game_key", "g"}, {"secret_key", "s"}, {"event_app_id", "i"}, {"event_app_key", "k"}}}});
    LogCapture log("analytics");
    // A data dir that is a plain file: nothing can be created under it.
    const auto blocker = dataDir / "not-a-dir";
    { std::ofstream(blocker) << "x"; }
    EXPECT_FALSE(AnalyticsBackend::Open(blocker.string()));
    EXPECT_FALSE(EventStore::Instance().IsOpen());

    engine::World world;
    engine::GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
    engine::GameObject::Create("Sender").AddComponent<AnalyticsSender>();
    for (int i = 0; i < 5; ++i) {
        EventManager::DoFireLoadLevel();
        EventManager::DoFireStartLevel();
        AnalyticsManager::LogLevelCompletedEvent(i + 1);
        world.Frame(1.0 / 60);
    }
    EventStore::Instance().Flush(); // returns at once: nothing to wait for
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot open the event store"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("dropped"), std::string::npos) << lines[0];
}

TEST_F(Store, AnEventWithoutAnyOpenStoreIsDroppedWithOneLine) {
    EventStore::Instance().Close();
    LogCapture log("analytics");
    for (int i = 0; i < 3; ++i)
        AnalyticsManager::LogSessionStartEvent();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("dropped"), std::string::npos);
}

} // namespace
