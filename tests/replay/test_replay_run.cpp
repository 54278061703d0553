// Whole runs of the spokes binary recorded and replayed: the same report and stores (time stamps aside),
// with a config server that is gone by the time of the replay, a run killed mid-way, a cut file, and a
// run ridden with the mouse in a window on a virtual X server.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "../support/ConfigServer.h"
#include "../support/TestDir.h"
#include "replay/StoreSnapshot.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Child {
    pid_t pid = -1;
    // Waits for the end; the exit code, or -1 when it was killed or had to be.
    int Wait(int seconds = 900) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The game with args, its output into out (stdout and stderr); display: DISPLAY for a window, or none.
Child Start(const std::vector<std::string>& args, const fs::path& out, const std::string& display = "") {
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        if (display.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        // A window opens the desktop bus, whose library keeps a buffer to the end on purpose.
        if (!display.empty())
            ::setenv("LSAN_OPTIONS", ("suppressions=" + (out.parent_path() / "lsan.supp").string()).c_str(), 1);
        ::unsetenv("SDL_VIDEODRIVER");
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(SPOKES_BIN)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(SPOKES_BIN, argv.data());
        ::_exit(127);
    }
    return c;
}

int Play(const std::vector<std::string>& args, const fs::path& out) { return Start(args, out).Wait(); }

std::vector<fs::path> Replays(const fs::path& dataDir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataDir / "replays", ec))
        if (e.path().extension() == ".replay") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

json Report(const fs::path& p) {
    json r = json::parse(Slurp(p));
    r.erase("wall_seconds"); // the machine's own time
    return r;
}

// Both stores of two data directories, row for row and byte for byte, time stamps aside.
void ExpectSameStores(const fs::path& a, const fs::path& b) {
    for (const auto& s : replay::RunStores()) {
        SCOPED_TRACE(s.file);
        const std::string recorded = replay::DumpStore((a / s.file).string(), s.timeStamps);
        EXPECT_GT(recorded.size(), 100u);
        EXPECT_EQ(recorded, replay::DumpStore((b / s.file).string(), s.timeStamps));
    }
}

class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::FreshTestDir("spokes_replayrun_");
        settings = dir / "settings.json";
        std::ofstream(settings) << json{{"startup", {{"skip_waits", true}}}}.dump();
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    std::vector<std::string> In(const fs::path& data, std::vector<std::string> args) const {
        args.insert(args.end(), {"--data-dir", data.string()});
        return args;
    }
    fs::path dir, settings;
};

// An earlier session left progress and events behind; the recorded one fetches its configuration from a
// server over loopback, loses focus for a second and has its network mode switched. The replay runs
// after the server is gone, from the recording alone.
TEST_F(ReplayRun, AScriptedTwoLevelRunReplaysHeadlessToTheSameReportAndStores) {
    const fs::path data = dir / "data";
    ASSERT_EQ(Play(In(data, {"--headless", "--autoplay", "--seconds", "4", "--seed", "2"}), dir / "earlier.txt"), 0);
    {
        // Interstitials from the first level and 20 s apart, so the return to the app brings one.
        nlohmann::json entries = testsupport::GroupEntries("default");
        entries["ad_delay"] = "20";
        entries["ad_start_level"] = "0";
        testsupport::ConfigServer server(dir / "server", entries);
        ASSERT_TRUE(server.running());
        // The loading scene's own waits, so the answer comes in before it hands over.
        std::ofstream(settings)
            << json{{"network", {{"reachability", "online"}}}, {"urls", {{"remote_config", server.Url()}}}}.dump();
        std::ofstream(dir / "input.txt") << "0.5 network auto\n0.6 network online\n";
        ASSERT_EQ(Play(In(data, {"--headless", "--autoplay", "--levels", "2", "--seed", "11", "--settings",
                                 settings.string(), "--input", (dir / "input.txt").string(), "--focus-loss", "22,23",
                                 "--report", (dir / "recorded.json").string()}),
                       dir / "recorded.txt"),
                  0)
            << Slurp(dir / "recorded.txt");
        ASSERT_FALSE(server.Served().empty()); // the configuration really came over the network
    }
    const auto files = Replays(data);
    ASSERT_EQ(files.size(), 2u); // the earlier session's and this one's
    const json recorded = Report(dir / "recorded.json");
    ASSERT_EQ(recorded["levels_completed"], 2);
    // With the served pacing (the answer can lose its race with the loading scene on a busy machine, and the
    // replay must then agree on that too), the return to the app brings an interstitial.
    if (replay::DumpStore((data / "prefs.sqlite").string()).find("interstitialAdDelay|t3:int|20|") !=
        std::string::npos) {
        EXPECT_NE(replay::DumpStore((data / "analytics.sqlite").string()).find("int_app_open"), std::string::npos);
    }

    const fs::path again = dir / "again";
    ASSERT_EQ(
        Play(In(again, {"--headless", "--replay", files.back().string(), "--report", (dir / "replayed.json").string()}),
             dir / "replayed.txt"),
        0)
        << Slurp(dir / "replayed.txt");
    EXPECT_NE(Slurp(dir / "replayed.txt").find("the replay reached the recorded report and stores"), std::string::npos);
    EXPECT_EQ(recorded, Report(dir / "replayed.json"));
    ExpectSameStores(data, again);
    // A minute of play in tens of kilobytes.
    const double minutes = recorded["run_seconds"].get<double>() / 60;
    EXPECT_LT(static_cast<double>(fs::file_size(files.back())) / minutes, 40 * 1024.0);
}

TEST_F(ReplayRun, ACutFileIsRefusedAndNothingIsLost) {
    const fs::path data = dir / "data";
    ASSERT_EQ(Play(In(data, {"--headless", "--autoplay", "--seconds", "6", "--settings", settings.string()}),
                   dir / "recorded.txt"),
              0);
    const auto files = Replays(data);
    ASSERT_EQ(files.size(), 1u);
    const std::string whole = Slurp(files[0]);
    const fs::path cut = dir / "cut.replay";
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
    const fs::path again = dir / "again";
    fs::create_directories(again);
    EXPECT_EQ(Play(In(again, {"--headless", "--replay", cut.string()}), dir / "replayed.txt"), 3);
    const std::string said = Slurp(dir / "replayed.txt");
    EXPECT_NE(said.find(cut.string() + " is cut short after frame"), std::string::npos) << said;
    EXPECT_NE(said.find("it cannot be replayed"), std::string::npos) << said;
    EXPECT_EQ(Slurp(cut), whole.substr(0, whole.size() * 2 / 3));
    EXPECT_TRUE(fs::is_empty(again)); // no stores were made for a replay that cannot run

    // A folder that already holds a game's stores is not written over.
    EXPECT_EQ(Play(In(data, {"--headless", "--replay", files[0].string()}), dir / "over.txt"), 3);
    EXPECT_NE(Slurp(dir / "over.txt").find("already holds prefs.sqlite"), std::string::npos);
    EXPECT_EQ(Slurp(files[0]), whole);
}

// Killed without a chance to close anything: the replay still loads and plays every whole second.
TEST_F(ReplayRun, AKilledRunsReplayStillPlays) {
    const fs::path data = dir / "data";
    Child c = Start(In(data, {"--headless", "--autoplay", "--settings", settings.string()}), dir / "recorded.txt");
    // Killed once its file holds a few seconds of play, however fast this machine runs it.
    for (int i = 0; i < 6000; ++i) {
        const auto files = Replays(data);
        std::error_code ec;
        if (!files.empty() && fs::file_size(files[0], ec) > 4000) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(c.pid, SIGKILL);
    EXPECT_EQ(c.Wait(), -1);
    const auto files = Replays(data);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(Play(In(dir / "again",
                      {"--headless", "--replay", files[0].string(), "--report", (dir / "replayed.json").string()}),
                   dir / "replayed.txt"),
              0)
        << Slurp(dir / "replayed.txt");
    EXPECT_NE(Slurp(dir / "replayed.txt").find("without its end"), std::string::npos);
    const json r = Report(dir / "replayed.json");
    EXPECT_GT(r["frames"].get<int>(), 60);
    EXPECT_EQ(r["frames"].get<int>() % 60, 0); // whole blocks only
    EXPECT_EQ(r["exit_reason"], "replay ended");
}

// A player's mouse on a real window: pressed on the play area, dragged left and right, let go.
TEST_F(ReplayRun, AWindowRunRiddenWithTheMouseReplaysHeadlessToTheSameReport) {
    if (::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    const std::string display = ":" + std::to_string(100 + ::getpid() % 800);
    Child x;
    x.pid = ::fork();
    if (x.pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        ::_exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 250 && !fs::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(socket));

    std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
    const fs::path data = dir / "data";
    Child game = Start(
        In(data, {"--seconds", "300", "--settings", settings.string(), "--report", (dir / "recorded.json").string()}),
        dir / "recorded.txt", display);
    const std::string xdo = "env DISPLAY=" + display + " xdotool ";
    // The window shows once the game scene has drawn; the finger goes down once the level is in.
    const std::string find = xdo + "search --sync --onlyvisible --name Spokes > " + (dir / "window").string();
    ASSERT_EQ(::system(("timeout 120 " + find).c_str()), 0) << Slurp(dir / "recorded.txt");
    for (int i = 0; i < 6000 && Slurp(dir / "recorded.txt").find("scene 'Level1' loaded") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string w = Slurp(dir / "window").substr(0, Slurp(dir / "window").find('\n'));
    const std::string ride =
        xdo + "mousemove --window " + w + " 270 700 mousedown 1 sleep 0.5 " + "mousemove --window " + w +
        " 200 650 sleep 1 mousemove --window " + w + " 340 650 sleep 1 mousemove --window " + w +
        " 270 640 sleep 2 mouseup 1 sleep 0.5 mousedown 1 sleep 1 mouseup 1 sleep 0.5 key --window " + w +
        " Escape"; // Esc ends the run
    EXPECT_EQ(::system(ride.c_str()), 0);
    EXPECT_EQ(game.Wait(), 0) << Slurp(dir / "recorded.txt");
    ::kill(x.pid, SIGTERM);
    x.Wait(10);

    const json recorded = Report(dir / "recorded.json");
    ASSERT_FALSE(recorded["levels"].empty()) << recorded.dump(1);
    EXPECT_EQ(recorded["levels"][0]["started"], true) << "the mouse never reached the play area";
    const auto files = Replays(data);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(Play(In(dir / "again",
                      {"--headless", "--replay", files[0].string(), "--report", (dir / "replayed.json").string()}),
                   dir / "replayed.txt"),
              0)
        << Slurp(dir / "replayed.txt");
    EXPECT_EQ(recorded, Report(dir / "replayed.json"));
    ExpectSameStores(data, dir / "again");
}

} // namespace
