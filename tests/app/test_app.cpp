// The spokes binary: command-line parsing, whole headless runs checked by their report and stores,
// and the data folder: one game at a time, owner-only files.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "app/CommandLine.h"
#include "platform/core/Prefs.h"

namespace fs = std::filesystem;
using spokes::ParseCommandLine;

namespace {

TEST(CommandLine, ParsesEveryOptionAndRejectsMistakes) {
    std::string error;
    auto o = ParseCommandLine({"--headless", "--seconds", "2.5", "--seed", "42", "--levels", "3", "--data-dir",
                               "/tmp/x", "--report", "r.json", "--screenshot", "s.png", "--at", "1", "--keep-logs",
                               "--verbose", "--input", "taps.txt"},
                              error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless && o->keepLogs && o->verbose);
    EXPECT_EQ(o->input, "taps.txt");
    EXPECT_DOUBLE_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->levels, 3);
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(o->screenshotAt, 1.0);

    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    // An option name is not taken as a value, so --report followed by --headless lacks one, while
    // -5 is taken and then refused as a number. --at has a good value but misses its partner
    // option.
    for (const Bad& b :
         {Bad{{"--seconds"}, "--seconds needs a value"}, Bad{{"--seconds", "soon"}, "not 'soon'"},
          Bad{{"--seed", "-5"}, "--seed must be a non-negative whole number, not '-5'"},
          Bad{{"--levels", "-1"}, "--levels must be a non-negative whole number, not '-1'"},
          Bad{{"--levels", "2.5"}, "--levels must be a non-negative whole number"},
          Bad{{"--at", "1", "--headless"}, "--at says when to take the screenshot: it needs --screenshot"},
          Bad{{"--fly"}, "unknown option '--fly'"}, Bad{{"--report", "--headless"}, "--report needs a value"}}) {
        EXPECT_FALSE(ParseCommandLine(b.args, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(CommandLine, DataDirFollowsXdgThenHome) {
    spokes::Options o;
    // The last argument, 1, overwrites what the machine has set, so the result does not depend on
    // who runs the test.
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(spokes::ResolveDataDir(o), "/xdg/spokes");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/rider", 1);
    EXPECT_EQ(spokes::ResolveDataDir(o), "/home/rider/.local/share/spokes");
    o.dataDir = "/chosen";
    EXPECT_EQ(spokes::ResolveDataDir(o), "/chosen");
}

// A run that does not end by itself is killed and fails its test instead of hanging the suite.
int RunSpokes(const std::string& args) {
    // args pass through the shell, which splits them at spaces. A killed run does not return 0, 1
    // or 2, the codes the tests expect. Scene paths are relative, so the suite must run from the
    // folder that holds tests/.
    std::string cmd = "timeout -s KILL 300 " + std::string(SPOKES_BIN) + " " + args + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    // -1 lies outside the exit codes 0 to 255, so an end by a signal cannot be mistaken for one of
    // them.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Binary, HeadlessSceneRunWritesAReportOf600Frames) {
    fs::path dir = fs::temp_directory_path() / ("spokes-app-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path report = dir / "r.json";
    // Started before the child and read after it has ended, so it is an upper bound for the
    // wall_seconds the game reports.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(RunSpokes("--headless --scene tests/data/app/empty_track.json --seconds 10 --data-dir " + dir.string() +
                        " --report " + report.string()),
              0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::ifstream in(report);
    auto r = nlohmann::json::parse(in);
    // 10 s of game time at 60 frames per second. The count is exact because frames follow the
    // virtual clock, not the real one.
    EXPECT_EQ(r["frames"], 600);
    EXPECT_NEAR(r["game_seconds"].get<double>(), 10.0, 1e-6);
    EXPECT_NEAR(r["run_seconds"].get<double>(), 10.0, 1e-6);
    // The wall clock, not the virtual one: within the time the process took.
    EXPECT_GT(r["wall_seconds"].get<double>(), 0.0);
    EXPECT_LE(r["wall_seconds"].get<double>(), elapsed);
    EXPECT_EQ(r["exit_reason"], "seconds");
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
    EXPECT_TRUE(fs::exists(dir / "player.log"));

    // A broken scene file is refused with a non-zero exit and a report saying why.
    std::ofstream(dir / "bad.json") << R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})";
    // The report path is the same as before, so the failed run has to replace the old report,
    // whose exit_reason was "seconds".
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
    // No --seconds is given, so taking the picture at 0.2 s is what ends the run.
    ASSERT_EQ(RunSpokes("--headless --scene tests/platform/render/data/scenes/RenderShowcase.json --screenshot " +
                        shot.string() + " --at 0.2 --data-dir " + dir.string()),
              0);
    std::ifstream in(shot, std::ios::binary);
    // A PNG file starts with an 8-byte signature whose bytes 1 to 3 spell PNG; byte 0 is not text.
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
    // Emptied first because the events expected below are those of a first launch. A store left by
    // an earlier process with the same id would take away first_session.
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
        EXPECT_EQ(level.size(), r["levels"][0].size()) << "every line has the same fields: " << level.dump();
        EXPECT_EQ(level["outcome"], "finished") << level.dump();
        EXPECT_EQ(level["started"], true) << level.dump();
        EXPECT_GT(level["seconds"].get<double>(), 5.0) << level.dump();
        EXPECT_GT(level["field_size"].get<int>(), 10) << level.dump();
        EXPECT_GE(level["place"].get<int>(), 1) << level.dump();
        EXPECT_LE(level["place"].get<int>(), level["field_size"].get<int>()) << level.dump();
        EXPECT_GE(level["multiplier"].get<int>(), 1) << level.dump();
    }
    // Runs the sqlite3 tool through the shell with its output in a file. The SQL stands in double
    // quotes there, so it has to use single quotes itself. Rows end in a newline, hence "2\n"
    // below.
    auto query = [&](const std::string& db, const std::string& sql) {
        std::string cmd = "sqlite3 " + (dir / db).string() + " \"" + sql + "\" > " + (dir / "q.txt").string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream q(dir / "q.txt");
        std::stringstream ss;
        ss << q.rdbuf();
        return ss.str();
    };
    // LevelNumber counts completed levels: a fresh folder and two finishes give 2.
    EXPECT_EQ(query("prefs.sqlite", "select value from prefs where key = 'LevelNumber'"), "2\n");
    // Advertising rows (loads, impressions and their revenue) depend on the simulated fill and are the ads
    // tests' business.
    std::string events = query(
        "analytics.sqlite",
        "select service || ' ' || name from events where type != 'progression' and name not like "
        "'ads_%' and name not like 'ui_%' and name not like '%impression%' and name not like 'Show:%' and service != "
        "'attribution'");
    // The loading scene's hand-over logs the launch: no configuration address is set, so only its
    // timeout does (the bar's own logging waits for a configuration that never comes).
    std::string expected = "game_analytics first_session\nevent_analytics launch_first_time\n"
                           "game_analytics session_start\nevent_analytics session_start\n"
                           "event_analytics user_props\nevent_analytics install_year\nevent_analytics install_day\n"
                           "event_analytics config\nevent_analytics level\n";
    // Each step is logged twice, for game_analytics with the number in the name and for
    // event_analytics without it. That makes 8 lines a level, and level 1 adds 2 for Next.
    for (int n : {1, 2}) {
        std::string N = std::to_string(n);
        expected += "game_analytics level_load:level_" + N + "\nevent_analytics level_loaded\n";
        expected += "game_analytics level_started:level_" + N + "\nevent_analytics level_started\n";
        expected += "game_analytics level_finish_point:level_" + N + "\nevent_analytics level_finish_point\n";
        expected += "game_analytics level_completed:level_" + N + "\nevent_analytics level_completed\n";
        // The bot leaves the first level through the complete screen's Next; the run ends on the second.
        if (n == 1) expected += "game_analytics level_completed_next:level_2\nevent_analytics level_completed_next\n";
    }
    expected += "game_analytics session_end\nevent_analytics session_end\n"; // the app quitting
    // The whole text is compared, so an extra, missing or misplaced event fails. It has 9 launch
    // lines, 10 and 8 for the levels and 2 for the end: 29.
    EXPECT_EQ(events, expected);
    fs::remove_all(dir);
}

} // namespace

namespace {

// Gives an empty string when the file cannot be opened, so it can be used in failure messages
// without a check.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts the game with args; its stderr goes to errPath.
pid_t StartSpokes(const std::vector<std::string>& args, const fs::path& errPath) {
    // The parent returns at once with the child's id, and the caller has to wait for that child
    // later. Unlike RunSpokes there is no time limit, so the arguments must end the run or the
    // caller must kill it.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The pointers lead into the strings of args, which live until execv has copied them. The
    // casts are needed because execv takes char* but does not write through it.
    std::vector<char*> argv{const_cast<char*>(SPOKES_BIN)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(SPOKES_BIN, argv.data());
    // Reached only if execv failed. _exit ends the child without running the exit handlers it
    // copied from the test runner; 127 is the shell's code for a command not found.
    _exit(127);
}

// Blocks until the child has ended and frees its process entry, so a child can be collected just
// once. -1 means that a signal ended it.
int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until ready() holds while the game keeps running; false if it ended or 60 s went by.
bool WaitWhileRunning(pid_t pid, const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        int status = 0;
        // WNOHANG makes this return 0 at once while the child runs. After its end it returns the
        // id, so a crash does not use up the 60 s.
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A headless game with nothing to stop it: it runs until it is killed.
std::vector<std::string> EndlessRun(const fs::path& dir) {
    return {"--headless", "--scene", "tests/data/app/empty_track.json", "--data-dir", dir.string()};
}

// Clears what an earlier process with the same id may have left. Each caller passes its own stem,
// so tests in one process do not share a folder.
fs::path FreshDir(const std::string& stem) {
    fs::path dir = fs::temp_directory_path() / (stem + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Binary, ASecondGameOnTheSameDataDirIsRefusedNamingThePid) {
    const fs::path dir = FreshDir("spokes-lock-");
    const fs::path other = FreshDir("spokes-lock-other-");
    const pid_t first = StartSpokes(EndlessRun(dir), dir.parent_path() / (dir.filename().string() + ".err"));
    // Its prefs store is open: the game is past its set-up.
    ASSERT_TRUE(WaitWhileRunning(first, [&] { return fs::exists(dir / "prefs.sqlite-shm"); }));

    const fs::path err = other / "second.err";
    std::vector<std::string> args = EndlessRun(dir);
    // Ends the second run even if the lock did not hold: it would then exit with 0 and fail the
    // check instead of running on.
    args.insert(args.end(), {"--seconds", "1"});
    EXPECT_EQ(ExitCode(StartSpokes(args, err)), 1);
    const std::string said = Slurp(err);
    EXPECT_NE(said.find("in use by process " + std::to_string(first)), std::string::npos) << said;

    // Another folder still runs beside it.
    std::vector<std::string> beside = EndlessRun(other);
    beside.insert(beside.end(), {"--seconds", "0.5"});
    EXPECT_EQ(ExitCode(StartSpokes(beside, other / "beside.err")), 0) << Slurp(other / "beside.err");

    // The lock dies with its process, however it ends.
    kill(first, SIGKILL);
    // Waits until the killed process is really gone, since a game started sooner could still meet
    // its lock. The result is not needed.
    ExitCode(first);
    EXPECT_EQ(ExitCode(StartSpokes(args, err)), 0) << Slurp(err);
    fs::remove(dir.parent_path() / (dir.filename().string() + ".err"));
    fs::remove_all(dir);
    fs::remove_all(other);
}

TEST(Binary, TheDataDirAndEveryFileInItAreTheOwnersOnly) {
    const fs::path dir = FreshDir("spokes-perms-");
    // The folder and the log already exist with wider rights, so the game has to tighten them.
    // Creating its own files with narrow rights would not be enough.
    fs::permissions(dir, fs::perms(0755));
    std::ofstream(dir / "player.log") << "from an older build\n";
    fs::permissions(dir / "player.log", fs::perms(0644));

    const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
    const pid_t game = StartSpokes(EndlessRun(dir), err);
    // The -wal and -shm files are SQLite's write-ahead log and its index, normally removed when
    // the last connection closes.
    const char* files[] = {"spokes.lock",      "player.log",       "prefs.sqlite",         "prefs.sqlite-wal",
                           "prefs.sqlite-shm", "analytics.sqlite", "analytics.sqlite-wal", "analytics.sqlite-shm"};
    // While it runs, so the journals the stores keep open are there too.
    const bool allThere = WaitWhileRunning(game, [&] {
        for (const char* f : files)
            if (!fs::exists(dir / f)) return false;
        return true;
    });
    // lstat looks at the entry itself and not at a link's target. The mask 07777 also keeps the
    // setuid, setgid and sticky bits, and a failed lookup gives -1, which matches no expected
    // mode.
    auto mode = [](const fs::path& p) {
        struct stat st {};
        return lstat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    // An EXPECT, so that the game is still killed and the folder removed below when a file never
    // appears.
    EXPECT_TRUE(allThere) << Slurp(err);
    EXPECT_EQ(mode(dir), 0700);
    // Folders inside (the replays) are the owner's too.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(mode(entry.path()), entry.is_directory() ? 0700 : 0600) << entry.path();
    kill(game, SIGKILL);
    ExitCode(game);
    fs::remove(err);
    fs::remove_all(dir);
}

// The whole road at the top of the level count: load, start, finish and complete events name the
// level, and the count stays at its maximum instead of wrapping negative.
TEST(Binary, ALevelCompletedAtTheHighestLevelNumberKeepsIt) {
    const fs::path dir = FreshDir("spokes-intmax-");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // Creates the prefs table before the game has run, with LevelNumber at the highest signed
    // 32-bit value. Adding one to it would overflow.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                           "CHECK (kind IN ('int','float','string')), value NOT NULL);"
                           "INSERT INTO prefs VALUES('LevelNumber', 'int', 2147483647)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const fs::path err = dir / "run.err";
    EXPECT_EQ(ExitCode(StartSpokes(
                  {"--headless", "--autoplay", "--levels", "1", "--seed", "3", "--data-dir", dir.string()}, err)),
              0)
        << Slurp(err).substr(0, 2000);

    // Returns the first column of the rows, which must not be NULL, as std::string cannot be built
    // from a null pointer. If the query cannot be prepared, sqlite3_step reports an error and the
    // list stays empty, which fails the comparison.
    auto rows = [&](const fs::path& file, const char* sql) {
        std::vector<std::string> out;
        sqlite3* q = nullptr;
        sqlite3_open_v2(file.c_str(), &q, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(q, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(q);
        return out;
    };
    EXPECT_EQ(rows(dir / "prefs.sqlite", "select kind || '|' || value from prefs where key = 'LevelNumber'"),
              std::vector<std::string>{"int|2147483647"});
    EXPECT_EQ(rows(dir / "analytics.sqlite", "select name from events where service = 'game_analytics' and "
                                             "type = 'design' and name not like 'ads_%' order by seq"),
              (std::vector<std::string>{"first_session", "session_start", "level_load:level_2147483647",
                                        "level_started:level_2147483647", "level_finish_point:level_2147483647",
                                        "level_completed:level_2147483647", "session_end"}));
    fs::remove_all(dir);
}

// A returning player with two levels behind them: the third brings the boss prompt, which the bot answers by
// its seed. Either road goes on to the next level, each level alone beside the gameplay scene.
struct PromptRoad {
    // Becomes part of the test's name, where gtest allows letters, digits and underscores, and of
    // the folder's name, which keeps the two roads apart.
    const char* name;
    // Decides the bot's answer: 3 accepts the prompt and 1 declines it.
    int seed;
    int levels;
    std::vector<std::string> scenes; // the report's level lines
    const char* answer;
    // The query's output, sorted by key. A key that was not stored has no line: declining leaves
    // out BossLevelNumber and IsBossLevel.
    const char* store; // LevelNumber, BossLevelNumber, IsBossLevel, CanShowBossCard
};

// gtest finds this through the type's namespace and uses it in messages; without it the struct
// would be printed as raw bytes.
void PrintTo(const PromptRoad& c, std::ostream* os) { *os << c.name; }

class BossPromptRun : public ::testing::TestWithParam<PromptRoad> {};

TEST_P(BossPromptRun, TheBotAnswersThePromptAndRidesOn) {
    const PromptRoad& c = GetParam();
    fs::path dir = fs::temp_directory_path() / ("spokes-boss-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Prepares the store in this process and closes it before the game opens the same file.
    // LevelNumber 2 means two completed levels, so the ride begins at Level3.
    ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.sqlite").string()));
    engine::Prefs::SetInt("LevelNumber", 2);
    engine::Prefs::Close();
    fs::path report = dir / "r.json";
    ASSERT_EQ(RunSpokes("--headless --autoplay --levels " + std::to_string(c.levels) + " --seed " +
                        std::to_string(c.seed) + " --data-dir " + dir.string() + " --report " + report.string()),
              0);
    std::ifstream in(report);
    auto r = nlohmann::json::parse(in);
    EXPECT_EQ(r["exit_reason"], "levels");
    ASSERT_EQ(r["levels"].size(), c.scenes.size()) << r.dump(1);
    for (size_t i = 0; i < c.scenes.size(); ++i) {
        auto& level = r["levels"][i];
        EXPECT_EQ(level["scene"], c.scenes[i]) << level.dump();
        EXPECT_EQ(level["outcome"], "finished") << level.dump();
        // Exactly two scenes: the level ridden before must have been unloaded.
        EXPECT_EQ(level["loaded_scenes"], (std::vector<std::string>{"GameplayUI", c.scenes[i]})) << level.dump();
        EXPECT_EQ(level["kind"], c.scenes[i].rfind("Boss", 0) == 0 ? "boss" : "normal") << level.dump();
    }
    // The prompt is reported with the first level ridden. value gives an empty string when the
    // field is missing, so the check fails with a readable mismatch.
    EXPECT_EQ(r["levels"][0].value("boss_prompt", ""), c.answer);
    std::string query = "sqlite3 -separator ' ' " + (dir / "prefs.sqlite").string() +
                        " \"select key, value from prefs where key in ('LevelNumber', 'BossLevelNumber', "
                        "'IsBossLevel', 'CanShowBossCard') order by key\" > " +
                        (dir / "q.txt").string();
    ASSERT_EQ(std::system(query.c_str()), 0);
    std::ifstream q(dir / "q.txt");
    std::stringstream ss;
    ss << q.rdbuf();
    // LevelNumber goes from 2 to 4 on both roads: Level3 and Level1 add one each, while the boss
    // level is counted in BossLevelNumber.
    EXPECT_EQ(ss.str(), c.store);
    fs::remove_all(dir);
}

// The final lambda ends the test names with the road, accepted or declined, in place of an index.
INSTANTIATE_TEST_SUITE_P(
    Roads, BossPromptRun,
    ::testing::Values(PromptRoad{"accepted",
                                 3,
                                 3,
                                 {"Level3", "BossLevel1", "Level1"},
                                 "accepted",
                                 "BossLevelNumber 1\nCanShowBossCard 1\nIsBossLevel 0\nLevelNumber 4\n"},
                      PromptRoad{
                          "declined", 1, 2, {"Level3", "Level1"}, "declined", "CanShowBossCard 1\nLevelNumber 4\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
