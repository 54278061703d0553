// A whole start of the game over a data dir whose event store already holds rows it cannot send as they are.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "../support/LoopbackHttpServer.h"
#include "AnalyticsTestSupport.h"
#include "platform/services/EventStore.h"

namespace {

// The game's exit code; a death by signal reads as 128 + the signal, as a shell shows it.
int RunSpokes(const std::string& args) {
    const std::string cmd = std::string(SPOKES_BIN) + " " + args + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    // The command runs through a shell, which may itself turn the game's death by signal into an
    // exit code of 128 + the signal. Adding it here makes both ways read alike: signal 11 gives
    // 139.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessStart, BadStoredRowsNeitherEndTheGameNorHoldBackTheGoodOnes) {
    const auto dir = testsupport::FreshTestDir("spokes_analytics_start_");
    const std::string store = (dir / "analytics.sqlite").string();
    // The rows are put in raw, so the invalid bytes and the 100000 levels of nesting reach the
    // store as they are. The bad rows stand between two good ones, so a sender stuck on either
    // would not deliver the last.
    PutRawRows(store, {{"game_analytics", "design", "good_before", "{}"},
                       {"game_analytics", "design", "skin_unlocked:skin_\xff\xfe", "{}"},
                       {"event_analytics", "custom", "deep", NestedParams(100000)},
                       {"event_analytics", "custom", "good_after", R"({"level":"3"})"}});
    testnet::LoopbackHttpServer collector;
    const auto settings = dir / "settings.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game reads it.
    std::ofstream(settings) << nlohmann::json{{"analytics", {{"collector_url", collector.Url("/collect")}}}}.dump();

    ASSERT_EQ(RunSpokes("--headless --seconds 5 --data-dir " + dir.string() + " --settings " + settings.string()), 0);

    std::vector<std::string> names;
    for (auto& p : collector.Seen())
        for (auto& e : nlohmann::json::parse(p.body))
            names.push_back(e["name"].get<std::string>());
    // Exactly one of each: neither lost nor sent twice. The two invalid bytes arrive as two
    // replacement characters.
    for (const char* want : {"good_before", "skin_unlocked:skin_\uFFFD\uFFFD", "good_after"})
        EXPECT_EQ(std::count(names.begin(), names.end(), want), 1) << want;
    EXPECT_EQ(std::count(names.begin(), names.end(), "deep"), 0);
    const auto rows = ReadStore(store);
    // The run may add rows of its own after these four. The refused row stays in the store,
    // marked, at its old place.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[2].rec.name, "deep");
    EXPECT_EQ(rows[2].sent, engine::EventStore::kRefused);
    std::filesystem::remove_all(dir);
}

} // namespace
