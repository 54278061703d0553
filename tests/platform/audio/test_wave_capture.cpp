// Recording: what a world plays is mixed on that world's clock into a WAV file, and nothing else is left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../../support/TestDir.h"
#include "WavCues.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Seconds per frame in the first test; the recording test uses it only as a tolerance.
constexpr double kFrame = 1.0 / 60;

struct Span {
    double start, end;
};

// First and last moment any channel rises above the threshold.
Span Audible(const AudioClip& clip, float threshold, double from = 0) {
    const auto& d = clip.data();
    // Values per second over both interleaved channels, 88200 for 44100 Hz stereo, so an index
    // divided by it is a time.
    const double perSecond = static_cast<double>(clip.frequency()) * clip.channels();
    // With nothing above the threshold these stay as they are, and the span's start is then the
    // clip's length.
    size_t first = d.size(), last = 0;
    for (size_t i = static_cast<size_t>(from * perSecond); i < d.size(); ++i)
        if (std::abs(d[i]) > threshold) first = std::min(first, i), last = i;
    // One past the last loud value, so that end - start is a duration.
    return {first / perSecond, (last + 1) / perSecond};
}

// Names without their folder. The directory order is unspecified, so the callers compare against a
// single name.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

struct CaptureCase {
    double seconds;
    float pitch;
};

class WaveCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(WaveCapture, ToneHasItsLengthOverPitchInTheFile) {
    const auto& c = GetParam();
    const fs::path dir = testsupport::FreshTestDir("spokes_wave_");
    const fs::path wav = dir / "tone.wav";
    std::string err;
    // Asked for before the world exists, because it is the world's output that writes the file.
    ASSERT_TRUE(AudioSystem::CaptureToWav(wav.string(), err)) << err;
    {
        World world;
        auto tone = Synth::Fade(Synth::Tone(Wave::Sine, 440, c.seconds, 0.5f), 0.002, 0.002);
        auto& src = GameObject::Create("Speaker").AddComponent<AudioSource>();
        src.clip = Synth::ToClip("tone", tone);
        src.pitch = c.pitch;
        src.Play();
        // The null output would also let the source end on time, so this makes sure that a real
        // mix is being recorded.
        ASSERT_FALSE(world.GetSystem<AudioSystem>().nullDevice());
        double afterEnd = 0;
        // Runs for half a second past the end of the sound. The limit of 600 frames, 10 s, ends
        // the loop even if the source never stops.
        for (int i = 0; i < 600 && afterEnd < 0.5; ++i) {
            world.Frame(kFrame);
            if (!src.isPlaying()) afterEnd += kFrame;
        }
    } // the output closes with the world, which finishes the file
    auto clip = AudioClip::LoadWav(wav.string(), "captured", err);
    ASSERT_TRUE(clip) << err;
    const double expected = c.seconds / c.pitch;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    // The silence after the tone belongs to the recording too: 0.6 s at pitch 2 sounds for 0.3 s,
    // so the file lasts at least 0.8 s.
    EXPECT_GE(clip->length(), expected + 0.5);

    Span s = Audible(*clip, 0.02f);
    EXPECT_NEAR(s.end - s.start, expected, 0.01);
    double sum = 0;
    size_t n = 0;
    const auto& d = clip->data();
    // 88200 is 44100 times two channels, both checked above; the last condition keeps the index
    // inside the data.
    for (size_t i = static_cast<size_t>(s.start * 88200); i < static_cast<size_t>(s.end * 88200) && i < d.size(); ++i)
        sum += d[i] * d[i], ++n;
    // The max keeps the division valid when no sample was counted.
    EXPECT_GT(std::sqrt(sum / std::max<size_t>(n, 1)), 0.1); // a 0.5 tone, centred: about 0.25 a channel
    // The finished recording must be the only file in its folder.
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"tone.wav"});
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, WaveCapture, ::testing::Values(CaptureCase{0.4, 1.0f}, CaptureCase{0.6, 2.0f}),
                         [](const auto& info) {
                             return "len" + std::to_string(static_cast<int>(info.param.seconds * 100)) + "_pitch" +
                                    std::to_string(static_cast<int>(info.param.pitch * 100));
                         });

// Plays its object's clip once the game clock reaches `at`.
class PlayAt : public Behaviour {
    SPOKES_COMPONENT(PlayAt)
public:
    // Seconds on the game clock; set after the component is added and read on each update.
    double at = 0;
    void Update() override {
        // The small slack makes up for rounding in the summed frame steps, so a frame meant to
        // land on `at` is not taken as too early.
        if (played_ || Time::time() + 1e-9 < at) return;
        played_ = true;
        // Needs an AudioSource with a clip on the same object.
        GetComponent<AudioSource>()->Play();
    }

private:
    // Never reset, so one component plays once.
    bool played_ = false;
};

TEST(Recording, SecondNOfTheFileIsSecondNOfTheRun) {
    const fs::path dir = testsupport::FreshTestDir("spokes_recording_");
    const fs::path wav = dir / "run.wav";
    std::string err;
    ASSERT_TRUE(AudioSystem::CaptureToWav(wav.string(), err)) << err;
    double ran = 0;
    {
        World world;
        auto& clicker = GameObject::Create("Clicker");
        auto& src = clicker.AddComponent<AudioSource>();
        src.clip = Synth::ToClip("click", Synth::Tone(Wave::Square, 1000, 0.1, 0.8f));
        // Leaves PlayAt as the only thing that can start the sound.
        src.playOnStart = false;
        clicker.AddComponent<PlayAt>().at = 10; // nothing sounds, nor opens the output, before then
        // Uneven frames, as a busy machine makes them; each is mixed for exactly its own step.
        for (int i = 0; world.time().unscaledTime < 11; ++i)
            world.Frame(i % 2 ? 1.0 / 30 : 1.0 / 120);
        // Read inside the scope, since the world has to be destroyed before the file can be
        // loaded.
        ran = world.time().unscaledTime;
    }
    auto clip = AudioClip::LoadWav(wav.string(), "run", err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->samples(), std::llround(ran * 44100)) << "the file lasts as long as the run";
    const double onset = Audible(*clip, 0.05f).start;
    // Two steps make 1/120 + 1/30 = 1/24 s, so 240 pairs end on 10 s and a frame boundary falls on
    // the scripted moment.
    EXPECT_NEAR(onset, 10.0, kFrame) << "the click scripted at 10 s";

    // The file names the sound where it starts.
    const auto cues = testsupport::ReadWavCues(wav.string());
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].label, "click");
    // The cue may differ from the first audible sample by two samples.
    EXPECT_NEAR(cues[0].seconds, onset, 2.0 / 44100);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"run.wav"});
    // Not reached when an ASSERT above fails, so the folder then stays on disk.
    fs::remove_all(dir);
}

TEST(Recording, APathThatCannotBeWrittenFailsAtOnce) {
    std::string err;
    // No world is created: the request itself has to fail, and its message must contain the path.
    EXPECT_FALSE(AudioSystem::CaptureToWav("/nonexistent-folder/run.wav", err));
    EXPECT_NE(err.find("/nonexistent-folder/run.wav"), std::string::npos) << err;
}

} // namespace
