// The spokes binary: command-line parsing, and whole headless runs checked by their report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"

namespace fs = std::filesystem;
using spokes::ParseCommandLine;

namespace {

TEST(CommandLine, ParsesEveryOptionAndRejectsMistakes) {
    std::string error;
    auto o = ParseCommandLine({"--headless", "--seconds", "2.5", "--seed", "42", "--levels", "3", "--data-dir", "/tmp/x",
                               "--report", "r.json", "--screenshot", "s.png", "--at", "1", "--keep-logs"},
                              error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless && o->keepLogs);
    EXPECT_DOUBLE_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->levels, 3);
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(o->screenshotAt, 1.0);

    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Bad& b : {Bad{{"--seconds"}, "--seconds needs a value"}, Bad{{"--seconds", "soon"}, "not 'soon'"},
                         Bad{{"--seed", "-1"}, "--seed needs a whole number"}, Bad{{"--fly"}, "unknown option '--fly'"},
                         Bad{{"--report", "--headless"}, "--report needs a value"}}) {
        EXPECT_FALSE(ParseCommandLine(b.args, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(CommandLine, DataDirFollowsXdgThenHome) {
    spokes::Options o;
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(spokes::ResolveDataDir(o), "/xdg/spokes");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/rider", 1);
    EXPECT_EQ(spokes::ResolveDataDir(o), "/home/rider/.local/share/spokes");
    o.dataDir = "/chosen";
    EXPECT_EQ(spokes::ResolveDataDir(o), "/chosen");
}

int RunSpokes(const std::string& args) {
    std::string cmd = std::string(SPOKES_BIN) + " " + args + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Binary, HeadlessSceneRunWritesAReportOf600Frames) {
    fs::path dir = fs::temp_directory_path() / ("spokes-app-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path report = dir / "r.json";
    ASSERT_EQ(RunSpokes("--headless --scene tests/data/app/empty_track.json --seconds 10 --data-dir " + dir.string() +
                        " --report " + report.string()),
              0);
    std::ifstream in(report);
    auto r = nlohmann::json::parse(in);
    EXPECT_EQ(r["frames"], 600);
    EXPECT_NEAR(r["game_seconds"].get<double>(), 10.0, 1e-6);
    EXPECT_NEAR(r["real_seconds"].get<double>(), 10.0, 1e-6);
    EXPECT_EQ(r["exit_reason"], "seconds");
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
    EXPECT_TRUE(fs::exists(dir / "player.log"));

    // A broken scene file is refused with a non-zero exit and a report saying why.
    std::ofstream(dir / "bad.json") << R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})";
    EXPECT_EQ(RunSpokes("--headless --scene " + (dir / "bad.json").string() + " --seconds 1 --data-dir " +
                        dir.string() + " --report " + report.string()),
              1);
    std::ifstream in2(report);
    EXPECT_EQ(nlohmann::json::parse(in2)["exit_reason"], "setup failed");
    EXPECT_EQ(RunSpokes("--bogus"), 2);
    fs::remove_all(dir);
}

TEST(Binary, ScreenshotOfASceneIsAPngAndEndsAHeadlessRun) {
    fs::path dir = fs::temp_directory_path() / ("spokes-shot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "shot.png";
    ASSERT_EQ(RunSpokes("--headless --scene tests/platform/render/data/scenes/RenderShowcase.json --screenshot " +
                        shot.string() + " --at 0.2 --data-dir " + dir.string()),
              0);
    std::ifstream in(shot, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(shot), 10000u); // a real picture, not an empty frame
    fs::remove_all(dir);
}

} // namespace

namespace {

// The whole game, ridden by the bot: the store and the event store show what a player's run leaves.
TEST(Binary, BotRidesTwoLevelsAndTheStoresShowIt) {
    fs::path dir = fs::temp_directory_path() / ("spokes-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path report = dir / "r.json";
    ASSERT_EQ(RunSpokes("--headless --autoplay --levels 2 --seed 3 --data-dir " + dir.string() + " --report " +
                        report.string()),
              0);
    std::ifstream in(report);
    auto r = nlohmann::json::parse(in);
    EXPECT_EQ(r["exit_reason"], "levels");
    ASSERT_EQ(r["levels"].size(), 2u);
    for (auto& level : r["levels"]) {
        EXPECT_EQ(level["outcome"], "finished") << level.dump();
        EXPECT_GT(level["field_size"].get<int>(), 10) << level.dump();
    }
    auto query = [&](const std::string& db, const std::string& sql) {
        std::string cmd = "sqlite3 " + (dir / db).string() + " \"" + sql + "\" > " + (dir / "q.txt").string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream q(dir / "q.txt");
        std::stringstream ss;
        ss << q.rdbuf();
        return ss.str();
    };
    EXPECT_EQ(query("prefs.sqlite", "select value from prefs where key = 'LevelNumber'"), "2\n");
    // Advertising rows depend on the machine's network and are the ads tests' business.
    std::string events = query("analytics.sqlite",
                               "select service || ' ' || name from events where type != 'progression' and name not like "
                               "'ads_%' and name not like 'ui_%'");
    std::string expected;
    for (int n : {1, 2}) {
        std::string N = std::to_string(n);
        expected += "game_analytics level_load:level_" + N + "\nevent_analytics level_loaded\n";
        expected += "game_analytics level_started:level_" + N + "\nevent_analytics level_started\n";
        expected += "game_analytics level_finish_point:level_" + N + "\nevent_analytics level_finish_point\n";
        expected += "game_analytics level_completed:level_" + N + "\nevent_analytics level_completed\n";
    }
    expected += "game_analytics session_end\nevent_analytics session_end\n"; // the app quitting
    EXPECT_EQ(events, expected);
    fs::remove_all(dir);
}

} // namespace
