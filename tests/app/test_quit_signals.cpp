// SIGTERM and SIGINT end a run at once, even in the middle of a level's load, with the stores closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "../support/TestDir.h"
#include "platform/core/Prefs.h"
#include "platform/services/EventStore.h"

// Runs the game as a child process, signals it while it loads an overfilled level, and checks how
// it ended and what it left on disk. The test builds the asset tree, fills both SQLite stores,
// starts the child and polls its log, sending the signal only once the load has been announced.
// The wait for the exit is bounded, and the stores are queried after the child is gone. This
// process closes its own handles on the stores before the child opens the same files.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Enough riders that loading the level takes many seconds in any build.
constexpr int kRiders = 1000;

// The shipped assets, except that Level1 carries kRiders copies of its riders.
fs::path CrowdedAssets(const fs::path& dir) {
    const fs::path source = fs::path(SPOKES_SOURCE_DIR) / "assets";
    fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    // The scenes directory is left out because it must be a real one: were it linked as a whole,
    // writing Level1.json below would change the source tree.
    for (auto& e : fs::directory_iterator(source))
        if (e.path().filename() != "scenes") fs::create_symlink(e.path(), assets / e.path().filename());
    for (auto& e : fs::directory_iterator(source / "scenes"))
        if (e.path().filename() != "Level1.json") fs::create_symlink(e.path(), assets / "scenes" / e.path().filename());

    std::ifstream in(source / "scenes" / "Level1.json");
    auto level = nlohmann::json::parse(in);
    for (auto& object : level["objects"]) {
        if (object["id"] != "opponents") continue;
        // A copy, not a reference: the next line empties the children, and the shipped riders are
        // still needed as templates.
        const auto shipped = object["children"];
        auto& riders = object["children"] = nlohmann::json::array();
        nlohmann::json ids = nlohmann::json::array();
        for (int i = 0; i < kRiders; ++i) {
            // Cycles through the templates: with 11 shipped riders, i = 25 copies number 3. The
            // shipped list must not be empty, or the modulo divides by zero.
            auto rider = shipped[static_cast<size_t>(i) % shipped.size()];
            rider["id"] = "opponents_rider" + std::to_string(i);
            rider["name"] = "Bicycle" + std::to_string(i + 1);
            ids.push_back(rider["id"]);
            riders.push_back(rider);
        }
        // The generator lists riders by id, so its list has to be replaced along with the
        // children.
        for (auto& c : object["components"])
            if (c["type"] == "NpcGenerator") c["npcList"] = ids;
    }
    // The unnamed stream is destroyed at the end of this statement, so the file is fully written
    // before the path is returned.
    std::ofstream(assets / "scenes" / "Level1.json") << level.dump();
    return assets;
}

pid_t SpawnSpokes(const std::vector<std::string>& args, const fs::path& assets, const fs::path& output) {
    std::vector<std::string> env;
    // An inherited SPOKES_ASSETS is dropped so that the child sees a single definition; 14 is the
    // length of the prefix including the equals sign.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SPOKES_ASSETS=", 14) != 0) env.emplace_back(*e);
    env.push_back("SPOKES_ASSETS=" + assets.string());
    std::vector<char*> envp, argv{const_cast<char*>(SPOKES_BIN)};
    // These pointers lead into the strings of env, which must not grow or go away before the
    // spawn.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argsCopy = args;
    for (auto& a : argsCopy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error shares the descriptor opened just above, so this must come second; both
    // streams then write through one file offset without overwriting each other.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns an error number, and a failure is passed on as -1.
    if (posix_spawn(&pid, SPOKES_BIN, &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// A file that does not exist yet reads as an empty string, which lets WaitForText poll before the
// child has created its log.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WaitForText(const fs::path& path, const std::string& text, std::chrono::seconds limit) {
    for (auto end = Clock::now() + limit; Clock::now() < end;) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The exit status, or -1 after killing a process that was still running at the limit.
int WaitForExit(pid_t pid, std::chrono::seconds limit, double& seconds) {
    const auto start = Clock::now();
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and reaps it once it has ended.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() - start > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // This is the raw wait status, to be decoded with WIFEXITED and its companions.
    return status;
}

// One text cell per row (columns joined by '|'), read the way any other program would.
std::string Query(const fs::path& db, const std::string& sql) {
    sqlite3* conn = nullptr;
    std::string out;
    // Read-only mode keeps a missing database from being created by the check itself.
    if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(conn);
        return "cannot open";
    }
    sqlite3_stmt* st = nullptr;
    // When preparing fails, st stays null, the loop is skipped and the SQLite message becomes the
    // result, so it shows up in the failed comparison.
    if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) out = sqlite3_errmsg(conn);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char* text = sqlite3_column_text(st, i);
            out += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        out += "\n";
    }
    sqlite3_finalize(st);
    sqlite3_close(conn);
    return out;
}

TEST(QuitSignals, EndARunInTheMiddleOfALevelLoadWithTheStoresIntact) {
    const fs::path dir = testsupport::FreshTestDir("spokes-quit-");
    const fs::path assets = CrowdedAssets(dir);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // Each signal gets its own data directory, so the second pass cannot find the first one's
        // log or report.
        const fs::path data = dir / ("data-" + std::to_string(signal));
        fs::create_directories(data);
        // What earlier sessions left: a key of the game and an event not yet sent.
        ASSERT_TRUE(engine::Prefs::Open((data / "prefs.sqlite").string()));
        engine::Prefs::SetInt("LevelNumber", 0);
        engine::Prefs::SetString("PlayerName", "Rider One");
        engine::Prefs::Close();
        auto& events = engine::EventStore::Instance();
        ASSERT_TRUE(events.Open((data / "analytics.sqlite").string()));
        engine::EventStore::Record("game_analytics", "design", "earlier_session", nlohmann::ordered_json::object());
        events.Close();

        const fs::path report = data / "report.json";
        pid_t pid = SpawnSpokes({"--headless", "--keep-logs", "--data-dir", data.string(), "--report", report.string()},
                                assets, data / "output.txt");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForText(data / "player.log", "loading 'Level1'", std::chrono::seconds(120)))
            << ReadFile(data / "output.txt");
        kill(pid, signal);
        double seconds = 0;
        // Generous: this checks that the load stops, not how fast; left alone it runs for minutes.
        const int status = WaitForExit(pid, std::chrono::seconds(10), seconds);
        ASSERT_NE(status, -1) << "still running 10 s after the signal";
        // A process killed by the signal's default action fails here: the game has to catch the
        // signal and exit by itself with status 0.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        const std::string log = ReadFile(data / "player.log");
        EXPECT_NE(log.find("loading 'Level1' stopped"), std::string::npos) << log;
        std::ifstream in(report);
        EXPECT_EQ(nlohmann::json::parse(in, nullptr, false).value("exit_reason", ""), "signal");

        for (const char* db : {"prefs.sqlite", "analytics.sqlite"})
            EXPECT_EQ(Query(data / db, "pragma integrity_check"), "ok\n") << db;
        EXPECT_EQ(Query(data / "prefs.sqlite",
                        "select key, value from prefs where key in ('LevelNumber', 'PlayerName') order by key"),
                  "LevelNumber|0\nPlayerName|Rider One\n");
        EXPECT_EQ(Query(data / "analytics.sqlite", "select name from events where name = 'earlier_session'"),
                  "earlier_session\n");
    }
    fs::remove_all(dir);
}

} // namespace
