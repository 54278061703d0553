// The game binary ridden by the bot and recorded through OpenAL Soft's wave backend: every sound the log says
// started is found in the recording at that moment, as a listener would hear it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/audio/AudioClip.h"

#ifdef SPOKES_BIN

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioClipPtr;

namespace {

constexpr int kRate = 11025; // both sides are brought down to this rate before they are compared

// A mono signal at kRate: channels mixed, then every block of samples averaged into one.
std::vector<float> Mono(const AudioClip& clip) {
    const int block = clip.frequency() / kRate;
    const size_t per = static_cast<size_t>(clip.channels()) * static_cast<size_t>(block);
    std::vector<float> out(clip.data().size() / per);
    for (size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (size_t k = 0; k < per; ++k)
            sum += clip.data()[i * per + k];
        out[i] = sum / static_cast<float>(per);
    }
    return out;
}

// How well the opening `seconds` of a clip line up with the recording somewhere in [from, to]: the best
// normalised correlation (1 is the clip alone, untouched), and where it is.
struct Match {
    double score = 0, at = -1;
};
Match Find(const std::vector<float>& rec, const std::vector<float>& clip, double seconds, double from, double to) {
    const size_t n = std::min(clip.size(), static_cast<size_t>(seconds * kRate));
    double clipEnergy = 0;
    for (size_t i = 0; i < n; ++i)
        clipEnergy += clip[i] * clip[i];
    Match best;
    const long first = std::max(0L, static_cast<long>(from * kRate));
    const long last = std::min(static_cast<long>(rec.size()) - static_cast<long>(n), static_cast<long>(to * kRate));
    for (long lag = first; lag <= last; ++lag) {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < n; ++i) {
            const double x = rec[static_cast<size_t>(lag) + i];
            dot += x * clip[i];
            energy += x * x;
        }
        const double score = energy > 0 ? dot / std::sqrt(energy * clipEnergy) : 0;
        if (score > best.score) best = {score, static_cast<double>(lag) / kRate};
    }
    return best;
}

// "2026-12-25T02:50:20.749Z" as seconds since the epoch.
double WallSeconds(const std::string& stamp) {
    std::tm tm{};
    std::istringstream in(stamp.substr(0, 19));
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    return static_cast<double>(timegm(&tm)) + std::stod(stamp.substr(19, 4));
}

struct Played {
    std::string what, clip;
    double at; // seconds into the recording
};

// One recorded run: what the log says was heard and felt, and the recording itself.
struct Recording {
    std::vector<Played> sounds;
    std::vector<std::string> vibrations; // preset names, in order
    std::vector<float> rec;
    bool ok = false;

    size_t Count(const std::string& what) const {
        return static_cast<size_t>(
            std::count_if(sounds.begin(), sounds.end(), [&](auto& s) { return s.what == what; }));
    }
    bool Felt(const std::string& preset) const {
        return std::find(vibrations.begin(), vibrations.end(), preset) != vibrations.end();
    }
    double Length() const { return static_cast<double>(rec.size()) / kRate; }
};

std::vector<float> ClipSamples(const std::string& name) {
    std::string error;
    AudioClipPtr clip =
        AudioClip::LoadWav(std::string(SPOKES_SOURCE_DIR) + "/assets/audio/" + name + ".wav", name, error);
    EXPECT_TRUE(clip) << error;
    return clip ? Mono(*clip) : std::vector<float>{};
}

Recording RecordedRun(const std::string& args) {
    Recording run;
    const fs::path dir = fs::temp_directory_path() / ("spokes_game_sounds_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path wav = dir / "run.wav", data = dir / "data";
    const std::string cmd = std::string(SPOKES_BIN) + " --headless --autoplay --verbose " + args + " --audio-wav " +
                            wav.string() + " --data-dir " + data.string() + " > " + (dir / "out.txt").string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

    // The recording starts when the output opens, which the log notes.
    const std::regex line(R"((\S+Z) \[[ID]\] \[(\w+)\] (.*))"), sound(R"((play|music) (\w+) \((\w+)\))"),
        vibration(R"(vibrate (\w+) .*)");
    double start = -1;
    std::ifstream log(data / "player.log");
    for (std::string l; std::getline(log, l);) {
        std::smatch m, s;
        if (!std::regex_match(l, m, line)) continue;
        const std::string tag = m[2], text = m[3];
        const double wall = WallSeconds(m[1]);
        if (tag == "audio" && text.rfind("output: ", 0) == 0) start = wall;
        if (tag == "sound" && std::regex_match(text, s, sound)) run.sounds.push_back({s[2], s[3], wall - start});
        if (tag == "haptics" && std::regex_match(text, s, vibration)) run.vibrations.push_back(s[1]);
    }
    EXPECT_GE(start, 0) << "no audio output was opened";
    std::string error;
    AudioClipPtr recording = AudioClip::LoadWav(wav.string(), "recording", error);
    EXPECT_TRUE(recording) << error;
    if (recording) run.rec = Mono(*recording);
    run.ok = start >= 0 && recording;
    fs::remove_all(dir);
    return run;
}

// A started sound is in the recording from its log moment on; a busy frame may hold its start back a little.
constexpr double kEarly = 0.15, kLate = 1.0;
// The opening half second of a clip under music and the ride scores 0.5 and more where it plays; elsewhere, even
// over ten seconds of search, other clips and the wrong moments stay under 0.3.
constexpr double kOpening = 0.5, kHeard = 0.4;

void ExpectHeard(const Recording& run, const Played& p) {
    const std::vector<float> clip = ClipSamples(p.clip);
    const Match m = Find(run.rec, clip, kOpening, p.at - kEarly, p.at + kLate);
    EXPECT_GT(m.score, kHeard) << p.what << " logged at " << p.at << " s; best match " << m.score << " at " << m.at;
}

TEST(GameSounds, TwoAutoplayedLevelsHaveMusicRideLandingsAndFinishes) {
    const Recording run = RecordedRun("--levels 2");
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.Count("BG_Music"), 1u);
    EXPECT_GE(run.Count("BikeLand"), 2u);
    EXPECT_EQ(run.Count("LevelComplete"), 2u);
    for (const Played& p : run.sounds)
        if (p.at + kOpening < run.Length()) ExpectHeard(run, p); // the last finish is cut by the end of the run

    // The ride loop starts with the first pedal stroke, long before the first landing.
    const auto landing =
        std::find_if(run.sounds.begin(), run.sounds.end(), [](auto& s) { return s.what == "BikeLand"; });
    ASSERT_NE(landing, run.sounds.end());
    const Match ride = Find(run.rec, ClipSamples("bike_ground_loop"), kOpening, 0, landing->at - 2);
    EXPECT_GT(ride.score, kHeard) << "no ride sound before the first landing at " << landing->at << " s";

    for (const char* preset : {"light", "medium"})
        EXPECT_TRUE(run.Felt(preset)) << preset;
}

// A crash before any ramp: the ride is heard from the first pedal until the crash, then the crash and the fail.
TEST(GameSounds, ACrashBeforeAnyRampIsHeardAfterTheRide) {
    const Recording run = RecordedRun("--scene " SPOKES_SOURCE_DIR "/tests/data/audio/CrashRide.json --seconds 5");
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.Count("BikeHit"), 1u);
    ASSERT_EQ(run.Count("LevelFail"), 1u);
    for (const Played& p : run.sounds)
        ExpectHeard(run, p);

    // The game scene's music plays from the start; the ride is heard from the first pedal, well before
    // the obstacle, so a crash before any ramp still follows a heard ride.
    const auto hit = std::find_if(run.sounds.begin(), run.sounds.end(), [](auto& s) { return s.what == "BikeHit"; });
    ASSERT_NE(hit, run.sounds.end());
    const double crash = hit->at;
    EXPECT_GT(crash, 1.5) << "the crash came before any ride";
    EXPECT_GT(Find(run.rec, ClipSamples("bike_ground_loop"), kOpening, 0, crash - 0.5).score, kHeard)
        << "no ride sound before the crash at " << crash << " s";
    EXPECT_TRUE(run.Felt("heavy"));
}

} // namespace

#endif
