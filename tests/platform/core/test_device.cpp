// Tests for the device-facing core: Random, Clock, Application and Log.
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Collects what reaches the log sinks while alive.
class LogCapture {
public:
    // The sink captures this object's address. The mutex member makes the class neither copyable
    // nor movable, so that address holds until the destructor unregisters the sink.
    LogCapture() {
        id_ = Log::AddSink([this](LogLevel level, std::string_view tag, std::string_view text) {
            // Count and Last take the same mutex, so a line logged from another thread cannot
            // change the vector while a test reads it.
            std::lock_guard lock(mutex_);
            // Tag and text arrive as views, so they are copied into one string here; a line tagged
            // "t" with text "kept" is stored as "t: kept".
            lines_.push_back({level, std::string(tag) + ": " + std::string(text)});
        });
    }
    // Without this the log would go on calling a lambda whose captured object is gone.
    ~LogCapture() { Log::RemoveSink(id_); }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }
    // Needs at least one captured line, since back() on an empty vector is undefined; the tests
    // assert Count() first. The pair is copied out while the lock is held.
    std::pair<LogLevel, std::string> Last() {
        std::lock_guard lock(mutex_);
        return lines_.back();
    }

private:
    int id_ = 0;
    std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's own writable
// buffer. An empty result means the directory could not be made, and LogTest::SetUp checks for it.
std::string MakeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "spokes-core-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// A file that cannot be opened gives an empty vector, because the first getline fails, so callers
// check the number of lines before they index. A last line without a newline still counts.
std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ---- Random

std::vector<float> Draws() {
    // Each round mixes the three kinds of draw and adds five floats, 250 in all. Integers from
    // -1000 to 999 convert to float exactly, so two runs can be compared with plain equality.
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(Random::Range(-1000, 1000)));
        out.push_back(Random::Range(-5.0f, 5.0f));
        const glm::vec3 p = Random::InsideUnitSphere();
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(Random, SameSeedRepeatsAndOtherSeedsDiffer) {
    Random::InitState(42);
    const auto first = Draws();
    Random::InitState(43);
    const auto other = Draws();
    // Seeding again after another sequence has run shows that InitState resets the whole state;
    // anything left over from seed 43 would change the draws.
    Random::InitState(42);
    EXPECT_EQ(Draws(), first);
    EXPECT_NE(other, first);
}

TEST(Random, DefaultSeedIsPinnedAcrossBuilds) {
    // xoshiro256** seeded through splitmix64; saved --seed runs replay only while these hold.
    Random::InitState(0);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(Random::Range(0, 1000));
    // These values pin the way a raw draw is mapped onto a range as well as the generator. A
    // different reduction to 0..999 would fail here even with the same random bits.
    EXPECT_EQ(got, (std::vector<int>{420, 82, 768, 532, 737, 498}));
}

TEST(Random, IntRangeStaysBelowMaxAndCoversIt) {
    Random::InitState(1);
    // The maximum is exclusive, so {0, 1} can only give 0 and {-3, 3} gives six values, -3 to 2.
    // The last two cases probe the ends of int, where computing max - min in 32 bits can overflow.
    const struct { int min, max; } cases[] = {{0, 1}, {-3, 3}, {10, 17}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN + 2}};
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_TRUE(v >= c.min && v < c.max) << v << " outside [" << c.min << ", " << c.max << ")";
            seen.insert(v);
        }
        // Widened before subtracting: INT_MAX - INT_MIN is 4294967295, which does not fit an int.
        const long long span = static_cast<long long>(c.max) - c.min;
        // Only narrow ranges can be expected to show each value. With 5000 draws over the seven
        // values of {10, 17}, missing one is practically impossible, while the full int range
        // could never be covered.
        if (span <= 16) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span) << "[" << c.min << ", " << c.max << ")";
        }
    }
    // An empty or reversed range is not an error: it gives back the minimum, so (5, 5) yields 5
    // and (7, 2) yields 7.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 2), 7);
}

TEST(Random, FloatsStayInsideInclusiveBounds) {
    Random::InitState(2);
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::Value();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
        // Unlike the int overload, the float one may return its maximum, hence <= on both sides.
        const float r = Random::Range(-2.5f, 4.0f);
        ASSERT_TRUE(r >= -2.5f && r <= 4.0f) << r;
    }
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, InsideUnitSphereFillsTheBall) {
    Random::InitState(3);
    float longest = 0;
    glm::vec3 sum(0);
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const glm::vec3 p = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f);
        longest = std::max(longest, glm::length(p));
        sum += p;
    }
    // In a uniformly filled ball about 3% of the points lie beyond radius 0.99 (1 - 0.99^3),
    // roughly 594 of 20000, so failing this means the outer shell is not reached.
    EXPECT_GT(longest, 0.99f);
    // For a uniform ball the mean of 20000 points typically lies about 0.005 from the origin, so
    // 0.02 leaves ample room. The fixed seed keeps the outcome the same from run to run.
    EXPECT_LT(glm::length(sum / float(kDraws)), 0.02f) << "not centred on the origin";
}

// ---- Clock

class ClockTest : public ::testing::Test {
protected:
    // Remembers whether TZ was set at all, apart from its value, because an unset TZ and an empty
    // one are different settings. The value is copied since a later setenv may invalidate the
    // pointer from getenv.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) savedTz_ = tz;
    }
    // The clock override and TZ both belong to the process, so leaving either changed would leak
    // into later tests.
    void TearDown() override {
        Clock::OverrideUnixSeconds(-1);
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
    }

private:
    bool hadTz_ = false;
    std::string savedTz_;
};

TEST_F(ClockTest, PinnedTimeFormatsAsIsoUtc) {
    const struct {
        double seconds;
        const char* iso;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1797933600.123, "2026-12-22T10:00:00.123Z"},
        {951868799.9996, "2000-03-01T00:00:00.000Z"}, // rounds up across a leap day
    };
    for (const auto& c : cases) {
        Clock::OverrideUnixSeconds(c.seconds);
        EXPECT_EQ(Clock::IsoUtcNow(), c.iso);
    }
    // The last override is still in force here. Whole seconds are truncated, so 951868799.9996
    // stays at 951868799, although the ISO text above rounds the same instant up to the next
    // second.
    EXPECT_EQ(Clock::UnixSeconds(), 951868799);
}

TEST_F(ClockTest, LocalTimeFollowsTheTimeZone) {
    Clock::OverrideUnixSeconds(1797933600.5); // 2026-12-22 10:00:00.5 UTC
    setenv("TZ", "UTC0", 1);
    LocalTime t = Clock::Now();
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 22);
    // Days are counted from 1: 31 December 2026 would be 365, and the 22nd is nine days earlier.
    EXPECT_EQ(t.dayOfYear, 356);
    EXPECT_EQ(t.hour, 10);
    // 10 hours are 36000 seconds, and the half second of the override must survive the conversion
    // to local time.
    EXPECT_DOUBLE_EQ(t.timeOfDaySeconds, 36000.5);

    setenv("TZ", "XST+11", 1); // eleven hours behind: the previous day
    // The test never calls tzset, so Now itself has to notice the changed TZ. POSIX offsets count
    // westwards: 10:00 UTC minus 11 hours is 23:00 on the 21st.
    t = Clock::Now();
    EXPECT_EQ(t.day, 21);
    EXPECT_EQ(t.hour, 23);
}

TEST_F(ClockTest, NegativeOverrideReturnsToTheWallClock) {
    Clock::OverrideUnixSeconds(1000);
    ASSERT_EQ(Clock::UnixSeconds(), 1000);
    Clock::OverrideUnixSeconds(-1);
    // The two clocks are read one after the other, so a second may tick over between them; hence a
    // tolerance instead of equality.
    EXPECT_NEAR(static_cast<double>(Clock::UnixSeconds()), static_cast<double>(time(nullptr)), 2.0);
}

// ---- Application

class ApplicationTest : public ::testing::Test {
protected:
    // These settings are static and outlive a test. The URL handler matters most: it refers to a
    // local vector of the test body, so it must not be called after that body ends.
    void TearDown() override {
        Application::SetOpenURLHandler(nullptr);
        Application::SetHeadless(false);
        Application::SetReachabilityMode(ReachabilityMode::Auto);
        Application::ResetQuit();
    }
};

TEST_F(ApplicationTest, OpenURLPassesOnlyWebAndMailAddresses) {
    std::vector<std::string> handled;
    Application::SetOpenURLHandler([&](const std::string& url) {
        handled.push_back(url);
        return true;
    });
    // Schemes match whatever their case. Refused are other schemes, text that starts like a
    // command-line option, a scheme with nothing after it, an empty string, and control characters
    // such as a newline or 0x7f even behind a valid https prefix.
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://spokes.example/store?id=1&x=y", true},
        {"HTTP://spokes.example", true},
        {"mailto:help@spokes.example", true},
        {"file:///etc/passwd", false},
        {"-x", false},
        {"--new-window https://spokes.example", false},
        {"javascript:alert(1)", false},
        {"ftp://spokes.example", false},
        {"https://", false},
        {"https://spokes.example/\nrm -rf", false},
        {"https://spokes.example/\x7f", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that a refused address can be shown never to have reached the
        // handler.
        handled.clear();
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
        EXPECT_EQ(handled, c.accepted ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    }
}

TEST_F(ApplicationTest, HeadlessOpenURLLogsInsteadOfLaunching) {
    LogCapture log;
    Application::SetHeadless(true);
    // No handler is installed here, so the headless switch alone must keep a browser from
    // starting. The call still reports success.
    EXPECT_TRUE(Application::OpenURL("https://spokes.example/rate"));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Last().second.find("https://spokes.example/rate"), std::string::npos);
}

TEST_F(ApplicationTest, ReachabilityModesOverrideTheNetwork) {
    Application::SetReachabilityMode(ReachabilityMode::Online);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaLocalArea);
    Application::SetReachabilityMode(ReachabilityMode::Offline);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
}

TEST_F(ApplicationTest, MemoryFiguresComeFromTheKernel) {
    const int total = Application::SystemMemoryMB();
    const int available = Application::AvailableMemoryMB();
    EXPECT_GT(total, 0);
    EXPECT_GT(available, 0);
    EXPECT_LE(available, total);
}

TEST_F(ApplicationTest, ListenersMayRemoveThemselvesWhileNotified) {
    std::vector<std::string> calls;
    // Declared ahead of the registration because the lambda needs the id, which is known only
    // after OnPause returns. The capture by reference sees the value assigned later.
    int selfRemoving = 0;
    selfRemoving = Application::OnPause([&](bool paused) {
        calls.push_back(paused ? "once:paused" : "once:resumed");
        // Removes the listener from inside the notification that is calling it. The one registered
        // after it must still be told about the same pause, which a careless loop over a shrinking
        // list would skip.
        Application::RemoveListener(selfRemoving);
    });
    const int steady = Application::OnPause([&](bool paused) { calls.push_back(paused ? "paused" : "resumed"); });
    const int quit = Application::OnQuit([&] { calls.push_back("quit"); });

    Application::NotifyPause(true);
    EXPECT_TRUE(Application::IsPaused());
    Application::NotifyPause(false);
    Application::NotifyQuit();
    EXPECT_EQ(calls, (std::vector<std::string>{"once:paused", "paused", "resumed", "quit"}));

    Application::RemoveListener(steady);
    Application::RemoveListener(quit);
    calls.clear();
    Application::NotifyPause(true);
    Application::NotifyQuit();
    EXPECT_TRUE(calls.empty());
    // TearDown does not reset the paused state, so it is undone here for the tests that follow.
    Application::NotifyPause(false);
}

TEST_F(ApplicationTest, QuitOnlyRaisesAFlag) {
    EXPECT_FALSE(Application::QuitRequested());
    Application::Quit("race over");
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::QuitReason(), "race over");
    Application::ResetQuit();
    EXPECT_FALSE(Application::QuitRequested());
}

// ---- Log

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        // A fatal failure in SetUp makes googletest skip the test body, so no test builds paths
        // from an empty directory name.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // The file is closed before its directory is removed; the switches after it are
        // process-wide and go back to what the other tests rely on.
        Log::CloseFile();
        Log::SetEnabled(true);
        Log::SetPinned(false);
        Log::SetStderr(true);
        Log::SetDebug(false);
        fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(LogTest, FileGetsStampedLinesAndIsAppended) {
    // The "logs" folder does not exist yet, so OpenFile has to create it.
    const std::string path = dir_ + "/logs/player.log";
    ASSERT_TRUE(Log::OpenFile(path));
    Log::Info("race", "lap 1");
    Log::CloseFile();
    ASSERT_TRUE(Log::OpenFile(path));
    Log::Warning("prefs", "slow disk");
    Log::Error("audio", "no device");

    // The log is still open at this point, so lines must reach the file as they are written and
    // not only on CloseFile. One line from the first opening and two from the second make three.
    const auto lines = FileLines(path);
    ASSERT_EQ(lines.size(), 3u);
    // Only the form of the timestamp is checked, as its value depends on the wall clock; the group
    // keeps the rest for the comparison below.
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (.*))");
    const char* bodies[] = {"[I] [race] lap 1", "[W] [prefs] slow disk", "[E] [audio] no device"};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, stamp)) << lines[i];
        EXPECT_EQ(m[1], bodies[i]);
    }
}

TEST_F(LogTest, UnopenableFileReturnsFalse) {
    EXPECT_FALSE(Log::OpenFile(dir_)); // a directory
    std::ofstream(dir_ + "/plain") << "x";
    // "plain" is a regular file, so no directory of that name can be made to hold the log.
    EXPECT_FALSE(Log::OpenFile(dir_ + "/plain/player.log"));
    // Logging has to keep working after both failed attempts, with no file behind it.
    Log::Info("log", "still fine");
}

TEST_F(LogTest, DisabledIsSilentUnlessPinned) {
    LogCapture capture;
    ASSERT_TRUE(Log::OpenFile(dir_ + "/player.log"));
    Log::SetStderr(false);
    Log::SetEnabled(false);
    EXPECT_FALSE(Log::Enabled());
    Log::Info("t", "hidden");
    EXPECT_EQ(capture.Count(), 0u);

    // Pinning wins over SetEnabled(false), which is still in force, so Enabled() turns true
    // without being switched on again.
    Log::SetPinned(true);
    EXPECT_TRUE(Log::Enabled());
    Log::Info("t", "kept");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Last(), std::make_pair(LogLevel::Info, std::string("t: kept")));
    Log::CloseFile();
    const auto lines = FileLines(dir_ + "/player.log");
    // A single line shows that "hidden" went to neither the sink nor the file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("[I] [t] kept")) << lines[0];
}

TEST_F(LogTest, DebugLinesAreDroppedUntilTurnedOn) {
    LogCapture capture;
    ASSERT_TRUE(Log::OpenFile(dir_ + "/player.log"));
    Log::SetStderr(false);
    EXPECT_FALSE(Log::DebugOn());
    Log::Debug("haptics", "vibrate light");
    Log::Info("t", "kept");
    Log::SetDebug(true);
    Log::Debug("haptics", "vibrate heavy");
    Log::CloseFile();
    // "vibrate light" is missing from the sink although logging itself was on; the debug switch
    // filters separately from the enabled one.
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Last(), std::make_pair(LogLevel::Debug, std::string("haptics: vibrate heavy")));
    const auto lines = FileLines(dir_ + "/player.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("[I] [t] kept")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("[D] [haptics] vibrate heavy")) << lines[1];
}

TEST_F(LogTest, ThreadsNeverInterleaveWithinALine) {
    constexpr int kThreads = 4, kLines = 250;
    const std::string path = dir_ + "/player.log";
    ASSERT_TRUE(Log::OpenFile(path));
    Log::SetStderr(false);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                Log::Info("worker" + std::to_string(t), std::string(100, char('a' + t)));
        });
    }
    for (auto& w : workers)
        w.join();
    Log::CloseFile();

    const auto lines = FileLines(path);
    // 4 threads times 250 lines: a lost line or a split one changes the total of 1000.
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    // Group 2 takes one letter and \2{99} demands 99 more of the same, the full 100 characters. A
    // fragment from another thread would break the run.
    const std::regex whole(R"(\S+ \[I\] \[worker(\d)\] ([a-d])\2{99})");
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        // Ties the text to its tag: worker2 must have written only 'c', which is 'a' + 2.
        EXPECT_EQ(m[2].str()[0], 'a' + std::stoi(m[1]));
    }
}

} // namespace
