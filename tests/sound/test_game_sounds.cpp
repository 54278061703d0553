// The game binary ridden by the bot and recorded with --audio-wav: every sound the log says started is found in the
// recording where the file marks it, as a listener would hear it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include <sys/wait.h>
#include <unistd.h>

#include "../platform/audio/WavCues.h"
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

double Rms(const std::vector<float>& rec, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * kRate),
                 b = std::min(rec.size(), static_cast<size_t>(to * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += rec[i] * rec[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

struct Played {
    std::string what, clip;
    double at; // seconds into the recording, which are seconds of the run
};

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One recorded run: what the log says was heard and felt, and the recording itself.
struct Recording {
    std::vector<Played> sounds;
    std::vector<std::string> vibrations;   // preset names, in order
    std::vector<testsupport::WavCue> cues; // every clip start the file marks
    std::vector<Played> auditions;         // sound-scene slots, at the game time they logged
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
    // Where the file first marks the clip, or -1.
    double FirstStart(const std::string& clip) const {
        for (const auto& c : cues)
            if (c.label == clip) return c.seconds;
        return -1;
    }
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
    const std::string cmd = std::string(SPOKES_BIN) + " --headless --verbose " + args + " --audio-wav " + wav.string() +
                            " --data-dir " + data.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

    // The log says what was played, in order; the file marks where each clip started.
    const std::regex line(R"(\S+Z \[[ID]\] \[(\w+)\] (.*))"), sound(R"((play|music) (\w+) \((\w+)\))"),
        vibration(R"(vibrate (\w+) .*)"), audition(R"(sound (\w+) at ([0-9.]+) s for .*)");
    bool recorded = false;
    std::vector<testsupport::WavCue> cues = testsupport::ReadWavCues(wav.string());
    std::vector<bool> used(cues.size());
    size_t from = 0; // a sound logged later starts no earlier in the file
    std::ifstream log(data / "player.log");
    for (std::string l; std::getline(log, l);) {
        std::smatch m, s;
        if (!std::regex_match(l, m, line)) continue;
        const std::string tag = m[1], text = m[2];
        recorded = recorded || (tag == "audio" && text == "output: recording to " + wav.string());
        if (tag == "haptics" && std::regex_match(text, s, vibration)) run.vibrations.push_back(s[1]);
        if (tag == "audition" && std::regex_match(text, s, audition))
            run.auditions.push_back({s[1], "", std::stod(s[2])});
        if (tag != "sound" || !std::regex_match(text, s, sound)) continue;
        size_t c = from;
        while (c < cues.size() && (used[c] || cues[c].label != s[3].str()))
            ++c;
        EXPECT_LT(c, cues.size()) << s[2] << " (" << s[3] << ") was logged but the file marks no start of it";
        if (c == cues.size()) continue;
        used[c] = true;
        while (from < cues.size() && used[from])
            ++from;
        run.sounds.push_back({s[2], s[3], cues[c].seconds});
    }
    run.cues = cues;
    EXPECT_TRUE(recorded) << "no recording output was opened";
    std::string error;
    AudioClipPtr recording = AudioClip::LoadWav(wav.string(), "recording", error);
    EXPECT_TRUE(recording) << error;
    if (recording) run.rec = Mono(*recording);
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"data", "out.txt", "run.wav"})) << "the recording left a file";
    run.ok = recorded && recording;
    fs::remove_all(dir);
    return run;
}

// A started sound is in the recording from its mark on, give or take the 11 kHz comparison's grain.
constexpr double kEarly = 0.01, kLate = 0.01;
// The opening half second of a clip under music and the ride scores 0.5 and more where it plays; elsewhere, even
// over ten seconds of search, other clips and the wrong moments stay under 0.3.
constexpr double kOpening = 0.5, kHeard = 0.4;

void ExpectHeard(const Recording& run, const Played& p) {
    const std::vector<float> clip = ClipSamples(p.clip);
    const Match m = Find(run.rec, clip, kOpening, p.at - kEarly, p.at + kLate);
    EXPECT_GT(m.score, kHeard) << p.what << " logged at " << p.at << " s; best match " << m.score << " at " << m.at;
}

TEST(GameSounds, TwoAutoplayedLevelsHaveMusicRideLandingsAndFinishes) {
    // No ad fills: the interstitial at a finish would hold the finish's own sounds, as on a phone.
    const Recording run =
        RecordedRun("--autoplay --levels 2 --settings " SPOKES_SOURCE_DIR "/tests/data/audio/no_ads.json");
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
    const double ride = run.FirstStart("bike_ground_loop");
    EXPECT_GE(ride, 0) << "the ride made no sound";
    EXPECT_LT(ride, landing->at - 2) << "the ride sound starts only near the first landing";
    const Match heard = Find(run.rec, ClipSamples("bike_ground_loop"), kOpening, ride - kEarly, ride + kLate);
    EXPECT_GT(heard.score, kHeard) << "the ride sound marked at " << ride << " s is not heard there";

    for (const char* preset : {"light", "medium"})
        EXPECT_TRUE(run.Felt(preset)) << preset;
}

// A crash before any ramp: the ride is heard from the first pedal until the crash, then the crash and the fail.
TEST(GameSounds, ACrashBeforeAnyRampIsHeardAfterTheRide) {
    const Recording run =
        RecordedRun("--autoplay --scene " SPOKES_SOURCE_DIR "/tests/data/audio/CrashRide.json --seconds 5");
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.Count("BikeHit"), 1u);
    ASSERT_EQ(run.Count("LevelFail"), 1u);
    for (const Played& p : run.sounds)
        ExpectHeard(run, p);

    // The game scene's music plays from the start, so the crash is found by name.
    const auto hit = std::find_if(run.sounds.begin(), run.sounds.end(), [](auto& s) { return s.what == "BikeHit"; });
    ASSERT_NE(hit, run.sounds.end());
    const double crash = hit->at;
    // The ride starts at the first pedal, well before the obstacle, and sounds until the crash.
    const double ride = run.FirstStart("bike_ground_loop");
    ASSERT_GE(ride, 0) << "the ride made no sound";
    EXPECT_GT(crash - ride, 1.5) << "the ride started at " << ride << " s, the crash came at " << crash << " s";
    for (double t = ride + 0.05; t + 0.1 < crash; t += 0.1)
        EXPECT_GT(Rms(run.rec, t, t + 0.1), 0.01) << "silent at " << t << " s";
    EXPECT_GT(Find(run.rec, ClipSamples("bike_ground_loop"), kOpening, ride - kEarly, ride + kLate).score, kHeard);
    EXPECT_TRUE(run.Felt("heavy"));
}

// Where a sound first rises to a tenth of its peak.
double Onset(const std::vector<float>& s, double from = 0) {
    float peak = 0;
    for (size_t i = static_cast<size_t>(from * kRate); i < s.size(); ++i)
        peak = std::max(peak, std::abs(s[i]));
    for (size_t i = static_cast<size_t>(from * kRate); i < s.size(); ++i)
        if (std::abs(s[i]) >= 0.1f * peak) return static_cast<double>(i) / kRate;
    return -1;
}

// Second N of the recording is second N of the game, however fast the headless frames ran.
TEST(GameSounds, ASoundScriptedAtSecondTenIsAtSecondTenOfTheRecording) {
    const Recording run = RecordedRun("--scene " SPOKES_SOURCE_DIR "/tests/data/audio/SoundAtTen.json --seconds 11");
    ASSERT_TRUE(run.ok);
    EXPECT_NEAR(run.Length(), 11.0, 1.0 / kRate) << "the recording lasts as long as the run";
    ASSERT_EQ(run.auditions.size(), 1u);
    const double logged = run.auditions[0].at;
    // The audition starts in the first frame, at 1/60 s, and waits a frame less than 10 s from there.
    EXPECT_NEAR(logged, 10.0, 0.005) << "the scene plays its click at 10 s of game time";
    ASSERT_EQ(run.sounds.size(), 1u);
    EXPECT_LT(Rms(run.rec, 0, 9.9), 1e-4) << "nothing else sounds";
    const double heard = Onset(run.rec, 5) - Onset(ClipSamples(run.sounds[0].clip));
    EXPECT_NEAR(heard, logged, 1.0 / 60) << "logged at " << logged << " s of game time";
    EXPECT_NEAR(heard, 10.0, 1.0 / 60);
}

} // namespace

#endif
