// Audio sources on the null output and OpenAL's null driver: play time, loops, pause, one-shots, lifetimes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// OpenAL Soft must not look for real hardware here; set before the first device opens.
const bool kNullDriver = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

// A sine of the given length in seconds at half amplitude; the name is left empty because these
// tests pass the pointer around and never look a clip up.
AudioClipPtr Clip(double seconds) { return Synth::ToClip("", Synth::Tone(Wave::Sine, 440, seconds, 0.5f)); }

constexpr double kFrame = 1.0 / 60;

// Needs a live World, since the object is created without naming one. The clip is set after
// AddComponent, so the component is first added without a clip.
AudioSource& NewSource(double clipSeconds) {
    auto& s = GameObject::Create("Speaker").AddComponent<AudioSource>();
    s.clip = Clip(clipSeconds);
    return s;
}

// framesPlaying is length / pitch * 60 - 1: one second at pitch 2 lasts 30 frames, so 29 must
// still be playing.
struct PlayCase {
    AudioOutput output;
    double length;
    float pitch;
    int framesPlaying; // frames of 1/60 s after which it is still playing; one more ends it
};

class PlayTime : public ::testing::TestWithParam<PlayCase> {
protected:
    // The output choice is static and outlives the world, so a Null row would otherwise decide the
    // output of later tests.
    void TearDown() override { AudioSystem::SetOutput(AudioOutput::Auto); }
};

TEST_P(PlayTime, EndsAfterLengthOverPitch) {
    const auto& c = GetParam();
    ASSERT_TRUE(kNullDriver);
    // Chosen before the world exists, so that its audio system starts with the output under test.
    AudioSystem::SetOutput(c.output);
    World w;
    auto& src = NewSource(c.length);
    src.pitch = c.pitch;
    Time::SetTimeScale(0); // sound runs on real time, not game time
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    // Also guards the Auto rows: they must really run through OpenAL and not fall back to the null
    // output, or both halves of the table would test the same thing.
    EXPECT_EQ(w.GetSystem<AudioSystem>().nullDevice(), c.output == AudioOutput::Null);
    for (int i = 0; i < c.framesPlaying; ++i)
        w.Frame(kFrame);
    EXPECT_TRUE(src.isPlaying());
    // time() is a position in the clip, not elapsed time, hence the pitch: 29 frames at pitch 2
    // stand at 29 / 60 * 2 = 0.967 s.
    EXPECT_NEAR(src.time(), c.framesPlaying * kFrame * c.pitch, 1e-6);
    w.Frame(kFrame);
    EXPECT_FALSE(src.isPlaying());
}

// The third row pairs a short clip with a low pitch: 0.5 s at 0.5 lasts a full second, so 59
// frames again. Lengths and pitches are scaled by 100 in the names because a test name cannot hold
// a decimal point, as in null_len50_pitch50.
INSTANTIATE_TEST_SUITE_P(Table, PlayTime,
                         ::testing::Values(PlayCase{AudioOutput::Null, 1.0, 1.0f, 59},
                                           PlayCase{AudioOutput::Null, 1.0, 2.0f, 29},
                                           PlayCase{AudioOutput::Null, 0.5, 0.5f, 59},
                                           PlayCase{AudioOutput::Auto, 1.0, 1.0f, 59},
                                           PlayCase{AudioOutput::Auto, 1.0, 2.0f, 29}),
                         [](const auto& info) {
                             const auto& c = info.param;
                             return std::string(c.output == AudioOutput::Null ? "null" : "openal") + "_len" +
                                    std::to_string(static_cast<int>(c.length * 100)) + "_pitch" +
                                    std::to_string(static_cast<int>(c.pitch * 100));
                         });

TEST(AudioSource, LoopsPausesAndStops) {
    World w;
    auto& src = NewSource(0.25);
    src.loop = true;
    src.Play();
    for (int i = 0; i < 120; ++i)
        w.Frame(kFrame); // eight times round
    EXPECT_TRUE(src.isPlaying());
    // The position wraps with each round and does not add up over the 2 s played.
    EXPECT_LT(src.time(), 0.25);

    src.Pause();
    const double at = src.time();
    for (int i = 0; i < 30; ++i)
        w.Frame(kFrame);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_DOUBLE_EQ(src.time(), at);
    src.UnPause();
    w.Frame(kFrame);
    EXPECT_TRUE(src.isPlaying());

    src.loop = false; // the current round is the last
    // 16 frames are 0.267 s, longer than one 0.25 s round, so the source must have ended wherever
    // in the round it stood.
    for (int i = 0; i < 16; ++i)
        w.Frame(kFrame);
    EXPECT_FALSE(src.isPlaying());

    src.Play();
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    // isPlaying turns false at once; the voice list is checked only after a frame has run.
    w.Frame(kFrame);
    EXPECT_TRUE(w.GetSystem<AudioSystem>().Voices().empty());
}

TEST(AudioSource, OneShotsLayerOverTheClipAndCountAsPlaying) {
    World w;
    auto& src = NewSource(1.0);
    src.volume = 0.8f;
    src.Play();
    auto shot = Clip(0.2);
    src.PlayOneShot(shot, 0.5f);
    src.PlayOneShot(shot, 0.5f);
    w.Frame(kFrame);
    auto voices = w.GetSystem<AudioSystem>().Voices();
    ASSERT_EQ(voices.size(), 3u);
    // The clip's own voice comes first, then the one-shots. A one-shot's gain is the source volume
    // times its own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(voices[0].params.gain, 0.8f);
    EXPECT_FLOAT_EQ(voices[1].params.gain, 0.4f);
    EXPECT_TRUE(voices[1].oneShot);

    src.Stop(); // takes the one-shots with it
    EXPECT_FALSE(src.isPlaying());

    // One-shots carry their own clip, so the source needs none.
    src.clip = nullptr;
    src.PlayOneShot(shot);
    EXPECT_TRUE(src.isPlaying()); // a one-shot alone is playing too
    // 12 frames are 0.2 s, exactly the length of the shot.
    for (int i = 0; i < 12; ++i)
        w.Frame(kFrame);
    EXPECT_FALSE(src.isPlaying());
}

TEST(AudioSource, SwitchingTheClipStopsTheOldOne) {
    World w;
    auto& src = NewSource(2.0);
    src.Play();
    w.Frame(kFrame);
    // The new clip is as long as the old one and only two frames pass, so the silence below can
    // come from the switch alone, not from a clip running out.
    src.clip = Clip(2.0);
    w.Frame(kFrame);
    EXPECT_FALSE(src.isPlaying());
    src.Play(); // the usual way: switch, then play
    EXPECT_TRUE(src.isPlaying());
    EXPECT_DOUBLE_EQ(src.time(), 0.0);
}

TEST(AudioSource, DisablingOrDestroyingSilencesAndPlayOnStartPlaysOnEnable) {
    World w;
    auto& src = NewSource(2.0);
    src.playOnStart = true;
    // playOnStart was set after the component was added, so the object is switched off and on to
    // produce an enable that sees it.
    src.gameObject().SetActive(false);
    src.gameObject().SetActive(true);
    EXPECT_TRUE(src.isPlaying());
    src.gameObject().SetActive(false);
    EXPECT_FALSE(src.isPlaying());

    src.gameObject().SetActive(true);
    // Fetched before the destruction: src dangles after it, so the last check has to go through
    // the system.
    auto& sys = w.GetSystem<AudioSystem>();
    DestroyImmediate(src.gameObject());
    w.Frame(kFrame);
    EXPECT_TRUE(sys.Voices().empty());
}

TEST(AudioSource, SpatialSourcesAreHeardFromTheListener) {
    World w;
    auto& ears = GameObject::Create("Camera").AddComponent<AudioListener>();
    ears.transform().SetPosition({10, 0, 0});
    ears.transform().SetRotation(math::Euler(0, 90, 0)); // facing +x
    auto& src = NewSource(1.0);
    src.transform().SetPosition({10, 0, 5}); // 5 to the listener's left
    src.spatialBlend = 1;
    src.Play();
    auto p = w.GetSystem<AudioSystem>().Voices().at(0).params;
    // Positions are given in the listener's frame. The source is at (0, 0, 5) from the listener,
    // which faces +x and so has its right along -z; that makes it x = -5 with nothing ahead.
    EXPECT_NEAR(p.position.x, -5, 1e-4);
    EXPECT_NEAR(p.position.z, 0, 1e-4);
    EXPECT_FLOAT_EQ(p.rolloff, 1);

    src.spatialBlend = 0;
    src.panStereo = 1;
    // `p` is a copy, so after the fields change a frame is run and the parameters are fetched
    // again.
    w.Frame(kFrame);
    p = w.GetSystem<AudioSystem>().Voices().at(0).params;
    EXPECT_NEAR(p.position.x, 1, 1e-5); // flat, hard right
    EXPECT_FLOAT_EQ(p.rolloff, 0);
}

TEST(AudioListener, MasterVolumeIsClamped) {
    // The master volume is static, so it is put back at the end for the tests that follow.
    const float saved = AudioListener::volume();
    AudioListener::SetVolume(0.3f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
    AudioListener::SetVolume(7);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    AudioListener::SetVolume(-1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    AudioListener::SetVolume(saved);
}

} // namespace
