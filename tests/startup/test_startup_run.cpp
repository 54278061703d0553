// The game binary through its shipped start: the launch events of two runs in the event store, and a
// served top speed that the bicycle rides with.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "../support/ConfigServer.h"
#include "../support/TestDir.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int RunSpokes(const std::string& args, const fs::path& out) {
    const std::string cmd = std::string(SPOKES_BIN) + " " + args + " > " + out.string() + " 2>&1";
    return std::system(cmd.c_str());
}

int Count(const fs::path& db, const std::string& where) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, ("select count(*) from events where " + where).c_str(), -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        n = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(h);
    return n;
}

// Offline, the loading bar and the hand-over both log the session; the first launch is logged once per
// install, guarded by its stored flags.
TEST(StartupRun, FirstLaunchEventsAreLoggedOncePerInstallOverTwoRuns) {
    const fs::path dir = testsupport::FreshTestDir("spokes_startup_run_");
    std::ofstream(dir / "s.json") << R"({"network": {"reachability": "offline"},
        "urls": {"remote_config": "http://127.0.0.1:9/config"}})";
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(RunSpokes("--headless --seconds 16 --settings " + (dir / "s.json").string() + " --data-dir " +
                                (dir / "data").string(),
                            dir / "out.txt"),
                  0)
            << Slurp(dir / "out.txt");
    const fs::path store = dir / "data" / "analytics.sqlite";
    EXPECT_EQ(Count(store, "service = 'game_analytics' and name = 'first_session'"), 1);
    EXPECT_EQ(Count(store, "service = 'event_analytics' and name = 'launch_first_time'"), 1);
    EXPECT_EQ(Count(store, "service = 'game_analytics' and name = 'session_start'"), 4);
    EXPECT_EQ(Count(store, "service = 'event_analytics' and name = 'session_start'"), 4);
    EXPECT_EQ(Count(store, "service = 'event_analytics' and name = 'user_props'"), 4);
    EXPECT_EQ(Count(store, "service = 'event_analytics' and name = 'config' and params like '%local_default%'"), 4);
    // The second run reached the game scene too (and stopped under the no-internet panel).
    const std::string log = Slurp(dir / "out.txt");
    EXPECT_NE(log.find("loading 'GameplayUI'"), std::string::npos);
    EXPECT_NE(log.find("no internet: the game waits under the panel"), std::string::npos);
    EXPECT_EQ(log.find("is missing; starting at"), std::string::npos);
    fs::remove_all(dir);
}

// A test group tried by hand: the config server's top speed is the one the bicycle rides with.
TEST(StartupRun, TheServedTopSpeedIsTheBicyclesOverThreeLevels) {
    const fs::path dir = testsupport::FreshTestDir("spokes_startup_speed_");
    nlohmann::json entries = testsupport::GroupEntries("default");
    entries["speed_acceleration_gravity"] = "33_0.8_1.2";
    testsupport::ConfigServer server(dir / "server", entries);
    ASSERT_TRUE(server.running());
    std::ofstream(dir / "s.json") << nlohmann::json{{"network", {{"reachability", "online"}}},
                                                    {"urls", {{"remote_config", server.Url()}}}}
                                         .dump();
    ASSERT_EQ(RunSpokes("--headless --autoplay --levels 3 --seed 3 --settings " + (dir / "s.json").string() +
                            " --data-dir " + (dir / "data").string() + " --report " + (dir / "r.json").string(),
                        dir / "out.txt"),
              0)
        << Slurp(dir / "out.txt").substr(0, 3000);
    const std::string log = Slurp(dir / "out.txt");
    EXPECT_NE(log.find("MaxSpeed:  33"), std::string::npos);
    size_t rides = 0;
    for (size_t at = log.find("tuning: top speed 33, acceleration 0.8, gravity 1.2"); at != std::string::npos;
         at = log.find("tuning: top speed 33,", at + 1))
        ++rides;
    EXPECT_GE(rides, 3u) << log.substr(0, 3000);
    EXPECT_EQ(log.find("tuning: top speed 27"), std::string::npos);
    const auto report = nlohmann::json::parse(Slurp(dir / "r.json"));
    EXPECT_EQ(report["levels_completed"], 3);
    EXPECT_EQ(server.Served().size(), 1u);
    fs::remove_all(dir);
}

// The bot riding when the network goes: the game clock stops within a second under the panel while the
// run goes on.
TEST(StartupRun, OfflineMidLevelTheGameClockStopsUnderThePanel) {
    const fs::path dir = testsupport::FreshTestDir("spokes_startup_offline_");
    std::ofstream(dir / "s.json") << R"({"network": {"reachability": "online"}})";
    std::ofstream(dir / "net.txt") << "20 network offline\n";
    ASSERT_EQ(RunSpokes("--headless --autoplay --seconds 30 --seed 3 --settings " + (dir / "s.json").string() +
                            " --input " + (dir / "net.txt").string() + " --data-dir " + (dir / "data").string() +
                            " --report " + (dir / "r.json").string(),
                        dir / "out.txt"),
              0)
        << Slurp(dir / "out.txt").substr(0, 3000);
    const auto report = nlohmann::json::parse(Slurp(dir / "r.json"));
    EXPECT_NEAR(report["run_seconds"].get<double>(), 30, 0.05);
    // Game time is at most run time (slow motion only holds it back), and it stopped by 21 s.
    EXPECT_LE(report["game_seconds"].get<double>(), 21.0);
    EXPECT_GT(report["game_seconds"].get<double>(), 15.0);
    ASSERT_EQ(report["levels"].size(), 1u);
    EXPECT_EQ(report["levels"][0]["outcome"], "unfinished");
    EXPECT_NE(Slurp(dir / "out.txt").find("no internet: the game waits under the panel"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
