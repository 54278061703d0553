// A sound scene recorded on its own clock: every sound it plays is audible in the file at its logged moment, between
// them silence.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/audio/AudioClip.h"

// Plays a scene in a separate driver process, then compares what that process logged with what it
// recorded. RunDriver waits for the child to exit, so the log and the WAV are complete when the
// test opens them. The log gives the start and length of each slot, and the Rms helpers measure
// the recording inside and between those spans.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the driver with its stdout in a file; the exit code, or -1.
int RunDriver(const std::vector<std::string>& args, const fs::path& out) {
    // These pointers borrow the buffers of args, which outlives the spawn call. The array must end
    // in a null pointer, and its first entry doubles as the program's path.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Rms(const engine::AudioClip& clip, double from, double to) {
    const auto& d = clip.data();
    const size_t per = static_cast<size_t>(clip.channels());
    // Seconds become whole frames before the channel count is applied, so the range starts on a
    // frame boundary: 0.5 s of stereo at 44100 Hz starts at sample 22050 * 2 = 44100.
    size_t a = static_cast<size_t>(std::max(from, 0.0) * clip.frequency()) * per;
    size_t b = std::min(d.size(), static_cast<size_t>(to * clip.frequency()) * per);
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += d[i] * d[i];
    return b > a ? std::sqrt(sum / (b - a)) : 0.0;
}

// The loudest 20 ms inside a span: short sounds count fully, and a few ms of clock drift do not matter.
double LoudestRms(const engine::AudioClip& clip, double from, double to) {
    double best = 0;
    // The windows overlap, 5 ms apart; a span too short to hold one yields 0.
    for (double t = from; t + 0.02 <= to; t += 0.005)
        best = std::max(best, Rms(clip, t, t + 0.02));
    return best;
}

struct Slot {
    std::string what;
    double at, seconds;
};

TEST(SoundCapture, EveryPlayedSoundIsAudibleAndTheGapsAreSilent) {
    const fs::path dir = fs::temp_directory_path() / ("spokes_sound_capture_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "capture.wav", log = dir / "log.txt";
    ASSERT_EQ(RunDriver({SOUND_SCENE_DRIVER, std::string(SPOKES_SOURCE_DIR) + "/assets",
                         std::string(SPOKES_SOURCE_DIR) + "/tests/data/audio/SoundCapture.json", wav.string(), "20"},
                        log),
              0);

    std::vector<Slot> slots;
    bool done = false;
    std::ifstream in(log);
    const std::regex line(R"(audition: (.+) at ([0-9.]+) s for ([0-9.]+) s)");
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line)) slots.push_back({m[1], std::stod(m[2]), std::stod(m[3])});
        // The closing line does not fit the slot pattern, so it is matched by itself; requiring it
        // shows that the scene reached its end within the 20 s run.
        done = done || l == "audition: done";
        EXPECT_EQ(l.find("error"), std::string::npos) << l;
    }
    EXPECT_TRUE(done);
    ASSERT_EQ(slots.size(), 5u); // three sounds, a variant, the music

    std::string err;
    auto clip = engine::AudioClip::LoadWav(wav.string(), "capture", err);
    ASSERT_TRUE(clip) << err;
    EXPECT_GT(Rms(*clip, 0, slots.back().at + slots.back().seconds), 0.0);
    EXPECT_LT(Rms(*clip, 0.02, slots.front().at - 0.05), 1e-3) << "the empty ambience plays nothing";
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        const double heard = LoudestRms(*clip, s.at - 0.03, s.at + s.seconds + 0.03);
        EXPECT_GT(heard, 0.02) << s.what << " at " << s.at;
        // The last slot has no successor, so a point 0.6 s after its end is used, and the quiet
        // check covers 0.08 to 0.55 s past that end. The limit scales with the slot: a sound heard
        // at 0.2 must be followed by less than 0.05.
        const double end = s.at + s.seconds, next = i + 1 < slots.size() ? slots[i + 1].at : end + 0.6;
        if (s.what != "music BG_Music") {
            EXPECT_LT(Rms(*clip, end + 0.08, next - 0.05), 0.25 * heard) << "after " << s.what;
        }
    }
    fs::remove_all(dir);
}

} // namespace
