// Starting the spokes binary as a new player would: mistakes said before anything runs, no display,
// Esc, and a start that prints nothing that reads as a fault.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "app/CommandLine.h"
#include "platform/render/ImageFile.h"

namespace fs = std::filesystem;

namespace {

// An environment change for the child: a value sets the variable, nullopt removes it.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Ran {
    int code = -1;
    std::string err;
};

// Runs the game to its end with args and env; stdout is dropped, stderr kept. -1: killed or crashed.
Ran Launch(const std::vector<std::string>& args, const Env& env, const fs::path& errPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(SPOKES_BIN)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(SPOKES_BIN, argv.data());
        _exit(127);
    }
    // A run that does not end by itself is a failure, not a hung test.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(errPath);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

class Start : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("spokes-start-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    fs::path data() const { return dir_ / "data"; }
    fs::path err() const { return dir_ / "err.txt"; }
};

// No display server and no window wanted by name.
const Env kNoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

TEST(CommandLine, SaysWhatWillEndTheRun) {
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    for (const Case& c : {
             Case{{"--headless", "--autoplay", "--levels", "3"},
                  "runs until 3 levels are completed or a signal arrives"},
             Case{{"--headless", "--levels", "1", "--seconds", "90"},
                  "runs until 1 level is completed, 90 s of play have passed or a signal arrives"},
             Case{{"--headless", "--screenshot", "a.png", "--at", "0.5"},
                  "runs until the screenshot at 0.5 s is taken or a signal arrives"},
             Case{{"--levels", "2"},
                  "runs until 2 levels are completed, Esc is pressed, the window is closed or a signal arrives"},
             Case{{"--headless", "--autoplay"}, "runs until quit or a signal"},
         }) {
        std::string error;
        auto o = spokes::ParseCommandLine(c.args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(spokes::DescribeRunEnd(*o), c.said);
    }
}

// Each would be lost only at the end of the run: refused before anything starts, nothing left behind.
TEST_F(Start, AnOutputThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    std::ofstream(dir_ / "plain") << "a file, not a folder";
    struct Case {
        std::string option, path, why;
    };
    for (const Case& c : {Case{"--report", (dir_ / "missing" / "r.json").string(), "No such file or directory"},
                          Case{"--screenshot", dir_.string(), "it is a folder"},
                          Case{"--audio-wav", (dir_ / "plain" / "a.wav").string(), "Not a directory"}}) {
        const Ran r =
            Launch({"--headless", "--seconds", "1", "--data-dir", data().string(), c.option, c.path}, {}, err());
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("cannot write the " + c.option + " file " + c.path + ": " + c.why), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(data())) << c.option << ": the run started";
    }
}

TEST_F(Start, WithoutADisplayADesktopRunSaysHowToRunHeadlessAndExits) {
    struct Case {
        const char* name;
        Env env;
        const char* said;
    };
    Env deadServer = kNoDisplay;
    deadServer.push_back({"DISPLAY", ":4711"}); // set, but nothing answers
    for (const Case& c : {Case{"no display", kNoDisplay, "no display found"},
                          Case{"display that does not answer", deadServer, "no window could be opened"}}) {
        const Ran r = Launch({"--data-dir", data().string()}, c.env, err());
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << c.name << "\n" << r.err;
    }
}

std::vector<std::string> Rows(const fs::path& db, const char* sql) {
    std::vector<std::string> out;
    sqlite3* q = nullptr;
    sqlite3_open_v2(db.c_str(), &q, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(q, sql, -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(q);
    return out;
}

// A window through SDL's off-screen driver: the desktop loop on the real clock, Esc pressed at 8 s (a level
// is loaded by then even on a busy machine).
TEST_F(Start, EscEndsADesktopRunWithItsStoresClosed) {
    std::ofstream(dir_ / "esc.txt") << "8 key escape\n";
    const fs::path report = dir_ / "r.json";
    Env offscreen = kNoDisplay;
    offscreen.push_back({"SDL_VIDEODRIVER", "offscreen"});
    const Ran r =
        Launch({"--data-dir", data().string(), "--input", (dir_ / "esc.txt").string(), "--report", report.string(),
                "--settings", std::string(SPOKES_SOURCE_DIR) + "/tests/data/app/skip_waits.json"}, // the level soon
               offscreen, err());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["exit_reason"], "escape");
    EXPECT_GE(j["run_seconds"].get<double>(), 8.0);
    // Closed, not abandoned: no journal is left, and what the start wrote is in the stores.
    for (const char* journal : {"prefs.sqlite-wal", "analytics.sqlite-wal"})
        EXPECT_FALSE(fs::exists(data() / journal)) << journal;
    EXPECT_EQ(Rows(data() / "analytics.sqlite", "select name from events where name = 'level_loaded'"),
              std::vector<std::string>{"level_loaded"});
}

// A shipped level alone has no interface and no level flow: it runs inside the game scene. A test ride
// that brings its own sound and haptics services runs alone, as it was made to.
TEST_F(Start, ALevelSceneRunsInsideTheGameScene) {
    struct Case {
        const char* scene;
        int scenesLoaded;
        const char* levelScene; // the level the flow announced; nullptr: none
    };
    for (const Case& c : {Case{"assets/scenes/Level2.json", 2, "Level2"},
                          Case{"tests/data/app/self_contained_ride.json", 1, nullptr}}) {
        const fs::path report = dir_ / "r.json";
        const Ran r = Launch({"--headless", "--scene", c.scene, "--seconds", "0.5", "--data-dir", data().string(),
                              "--report", report.string()},
                             {}, err());
        ASSERT_EQ(r.code, 0) << c.scene << "\n" << r.err;
        std::ifstream in(report);
        const auto j = nlohmann::json::parse(in);
        EXPECT_EQ(j["scenes_loaded"], c.scenesLoaded) << c.scene;
        if (c.levelScene) {
            ASSERT_EQ(j["levels"].size(), 1u) << j.dump();
            EXPECT_EQ(j["levels"][0]["scene"], c.levelScene);
        } else {
            EXPECT_TRUE(j["levels"].empty()) << j.dump();
        }
        fs::remove_all(data());
    }
}

// The picture of the first frame is what a player would first see: the level, not the interface over black.
TEST_F(Start, TheFirstFrameShowsTheScene) {
    const fs::path shot = dir_ / "first.png";
    const Ran r =
        Launch({"--headless", "--screenshot", shot.string(), "--at", "0", "--data-dir", data().string()}, {}, err());
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(engine::ImageFile::Read(shot.string(), rgba, w, h, error)) << error;
    size_t black = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        black += rgba[i] < 16 && rgba[i + 1] < 16 && rgba[i + 2] < 16;
    EXPECT_LT(black, rgba.size() / 4 / 10) << "of " << w << "x" << h << " pixels, " << black << " are black";
}

// A machine without a sound card, as a server or container is: ALSA knows no device at all.
TEST_F(Start, ANormalStartPrintsOnlyInfoLines) {
    const fs::path emptyAlsa = dir_ / "asound.conf";
    std::ofstream(emptyAlsa) << "";
    std::ofstream(dir_ / "esc.txt") << "1 key escape\n";
    Env noSoundCard = {{"ALSOFT_DRIVERS", "alsa"}, {"ALSA_CONFIG_PATH", emptyAlsa.string()}};
    Env window = noSoundCard;
    window.insert(window.end(), kNoDisplay.begin(), kNoDisplay.end());
    window.push_back({"SDL_VIDEODRIVER", "offscreen"});
    // The leak checker's tracer can crash on the GL driver's exiting threads: this test reads the log lines.
    window.push_back({"LSAN_OPTIONS", "detect_leaks=0"});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Env env;
    };
    for (const Case& c :
         {Case{"headless ride", {"--headless", "--autoplay", "--seconds", "17"}, noSoundCard}, // past the start-up
          Case{
              "sound test", {"--headless", "--scene", "assets/scenes/SoundTest.json", "--seconds", "1.5"}, noSoundCard},
          Case{"window", {"--input", (dir_ / "esc.txt").string()}, window}}) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data().string()});
        const Ran r = Launch(args, c.env, err());
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        std::istringstream lines(r.err);
        int audioLines = 0;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.rfind("[I] ", 0), 0u) << c.name << ": " << line;
            audioLines += line.find("[audio]") != std::string::npos;
        }
        EXPECT_LE(audioLines, 1) << c.name << "\n" << r.err;
        fs::remove_all(data());
    }
}

} // namespace
