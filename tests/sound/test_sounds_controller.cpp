// SoundsController: the one-shot pool and its game-time returns, the switches, missing clips, music and its fade.
#include "SoundTestSupport.h"

#include "platform/audio/AudioClip.h"

using engine::Time;
using Keldrin::Tools::GlobalPrefs;

namespace {

// Gives the clip's length. The library's answer is used unchecked, so the name must be one it
// knows.
double ClipLength(const std::string& name) { return engine::AudioClipLibrary::Get(name)->length(); }

class Pool : public SoundTest, public ::testing::WithParamInterface<float> {};

// The parameter is the time scale. Two sounds in one frame need two sources, and each source is
// idle again once its clip length plus 0.5 s has passed in game time, although the clip itself
// plays in real time.
TEST_P(Pool, TwoEffectsInAFrameTakeTwoSourcesThatComeBackHalfASecondOfGameTimeAfterTheirClips) {
    const float scale = GetParam();
    auto& c = NewController();
    world.Frame(kFrame);
    Time::SetTimeScale(scale);
    const double start = Time::time();
    SoundsController::PlaySound(SoundType::ButtonClick);
    SoundsController::PlaySound(SoundType::BikeBell);
    ASSERT_EQ(c.oneShotSourceCount(), 2u);
    EXPECT_EQ(c.idleSourceCount(), 0u);
    EXPECT_EQ(Voices("ui_click"), 1u);
    EXPECT_EQ(Voices("bike_bell"), 1u);

    // At scale 0.25 a source is away for four times as long in real time: a clip of 1 s would be
    // back after 1.5 s of game time, which is 6 s of frames. The steps below also need the bell to
    // be longer than the click by a few frames.
    const double clickBack = ClipLength("ui_click") + 0.5, bellBack = ClipLength("bike_bell") + 0.5;
    // Game time moves by this much in a frame. The checks stand two steps before and two steps
    // after each return, so frame rounding cannot tip them.
    const double gameStep = kFrame * scale;
    // Runs whole frames until the given game time after start, so it may overshoot by up to one
    // step and does nothing if that time has passed. The scale must be above zero or the loop
    // would not end.
    auto runToGameTime = [&](double t) {
        while (Time::time() - start < t)
            world.Frame(kFrame);
    };
    runToGameTime(clickBack - 2 * gameStep);
    EXPECT_EQ(c.idleSourceCount(), 0u);
    // Checked only in slow motion. At normal speed the bell may still be sounding when the click's
    // source is due back.
    if (scale < 1) {
        EXPECT_EQ(Voices(), 0u); // the clips ran out in real time long before
    }
    runToGameTime(clickBack + 2 * gameStep);
    EXPECT_EQ(c.idleSourceCount(), 1u);
    runToGameTime(bellBack - 2 * gameStep);
    EXPECT_EQ(c.idleSourceCount(), 1u);
    runToGameTime(bellBack + 2 * gameStep);
    EXPECT_EQ(c.idleSourceCount(), 2u);

    // Idle sources are reused, the last one back first; the pool does not grow.
    SoundsController::PlaySound(SoundType::CoinBurst);
    EXPECT_EQ(c.oneShotSourceCount(), 2u);
    EXPECT_EQ(c.idleSourceCount(), 1u);
    // Has to hold before voices.back() is read below, as back() on an empty list is undefined.
    ASSERT_EQ(Voices("coin_burst"), 1u);
    const auto voices = world.GetSystem<engine::AudioSystem>().Voices();
    EXPECT_EQ(voices.back().owner->gameObject().name(), "OneShotAudio");
    EXPECT_EQ(voices.back().owner->transform().parent(), &c.transform());
    // The gain comes from the table row of the new sound, so a reused source keeps nothing of the
    // volume it had before.
    EXPECT_FLOAT_EQ(voices.back().params.gain, c.soundsData()->Volume(SoundType::CoinBurst));
}

// The names follow from the value: 0.25 is below 1 and becomes SlowMotion, 1.0 becomes Normal.
INSTANTIATE_TEST_SUITE_P(TimeScale, Pool, ::testing::Values(1.0f, 0.25f),
                         [](const auto& info) { return info.param < 1 ? "SlowMotion" : "Normal"; });

// A source is made only when both switches are on. The master volume follows the Sound value
// alone, so it is 1 in the first case even though effects are off.
TEST_F(SoundTest, NoSourceIsMadeWhileEffectsAreOffOrTheSoundSwitchIsZero) {
    auto& c = NewController();
    struct Case {
        bool effects;
        int sound;
        size_t made;
    } cases[] = {{false, 1, 0}, {true, 0, 0}, {false, 0, 0}, {true, 1, 1}};
    for (const auto& k : cases) {
        SoundsController::SetSoundSfxState(k.effects);
        GlobalPrefs::SetSound(k.sound);
        const size_t before = c.oneShotSourceCount();
        SoundsController::PlaySound(SoundType::BikeBell);
        // Compared with the count before the call, because one controller and its pool serve all
        // the cases. The only case that makes a source comes last, so the others meet an empty
        // pool.
        EXPECT_EQ(c.oneShotSourceCount() - before, k.made) << "effects " << k.effects << ", Sound " << k.sound;
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), k.sound > 0 ? 1.0f : 0.0f);
    }
}

TEST_F(SoundTest, CreationReadsTheMusicAndSoundSwitches) {
    struct Case {
        int music, sound;
        bool backgroundMusic, soundEffects;
        // The last case shows that the switches are read in two ways. A value of 2 is not 1, so
        // music and effects are both off, yet it is above 0, so the master volume is 1.
        float master;
    } cases[] = {{1, 1, true, true, 1}, {0, 1, false, true, 1}, {1, 0, true, false, 0}, {2, 2, false, false, 1}};
    for (const auto& k : cases) {
        GlobalPrefs::SetMusic(k.music);
        GlobalPrefs::SetSound(k.sound);
        // Neither 0 nor 1, and set after the switches, so a master volume of 0 or 1 below must
        // have been written by the creation of the controller.
        engine::AudioListener::SetVolume(0.5f);
        auto& c = NewController();
        EXPECT_EQ(c.BackgroundMusic(), k.backgroundMusic) << k.music;
        EXPECT_EQ(SoundsController::SoundEffects(), k.soundEffects) << k.sound;
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), k.master) << k.sound;
        EXPECT_EQ(SoundsController::_soundController(), &c);
        engine::DestroyImmediate(c.gameObject());
    }
}

// The delay runs in game time, and the effects switch is asked when it ends, not when the call is
// made. The Sound value, which would stop PlaySound, is not asked at all.
TEST_F(SoundTest, DelayedEffectsWaitGameTimeAndAskOnlyTheEffectsSwitch) {
    auto& c = NewController();
    GlobalPrefs::SetSound(0); // not asked by the delayed path
    Time::SetTimeScale(0.5f);
    SoundsController::PlayDelayedSound(SoundType::BikeBell, 0.5f);
    // Half speed turns 0.9 s into 0.45 s, just short of the 0.5 s delay. The next 0.2 s makes it
    // 0.55 s.
    Run(0.9); // 0.45 s of game time
    EXPECT_EQ(c.oneShotSourceCount(), 0u);
    Run(0.2);
    EXPECT_EQ(c.oneShotSourceCount(), 1u);
    EXPECT_EQ(Voices("bike_bell"), 1u);

    SoundsController::PlayDelayedSound(SoundType::BikeBell, 0.1f);
    SoundsController::SetSoundSfxState(false); // read when the delay is over
    // The 0.1 s delay takes 0.2 s at half speed, so it is well over by the end of this run. With
    // effects off by then, no second source is made.
    Run(0.5);
    EXPECT_EQ(Voices("bike_bell"), 1u); // the first one still rings
    EXPECT_EQ(c.oneShotSourceCount(), 1u);
}

TEST_F(SoundTest, MissingClipsAreSilentByTypeAndLoggedOtherwise) {
    auto& c = NewController();
    SoundsController::PlaySound(SoundType::Empty);
    SoundsController::PlayDelayedSound(SoundType::Empty, 0);
    // Even a delay of 0 gets some frames to come due, so that a log line written late would be
    // seen.
    Run(0.1);
    EXPECT_TRUE(logLines.empty());

    // BikeBell has a plain row, but PlayMultiSound looks only at the variant rows and does not
    // fall back to it.
    SoundsController::PlayMultiSound(SoundType::BikeBell); // no variant row
    EXPECT_TRUE(Logged("error sound: AudioClip is null"));
    logLines.clear();
    SoundsController::PlayMusicSound(SoundType::Empty);
    EXPECT_TRUE(Logged("error sound: AudioClip is null"));
    logLines.clear();
    // The music switch is asked before the clip is looked up, so the same call that logged an
    // error above now leaves the log empty.
    SoundsController::SetMusicSoundState(false);
    SoundsController::PlayMusicSound(SoundType::Empty); // music not allowed: not even looked at
    EXPECT_TRUE(logLines.empty());
    EXPECT_EQ(c.oneShotSourceCount(), 0u);
    EXPECT_EQ(c.musicSource(), nullptr);
}

// All 60 plays happen without a frame between them, so every voice is still there to count. Three
// variants expect about 20 each, and the floor of 5 leaves room for chance.
TEST_F(SoundTest, VariantsAreDrawnFromTheirRowAtThePlainRowsVolume) {
    auto& c = NewController();
    const MultiSoundEffect* row = c.soundsData()->Variants(SoundType::Grunt);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->clip.size(), 3u);
    for (int i = 0; i < 60; ++i)
        SoundsController::PlayMultiSound(SoundType::Grunt);
    for (const auto& clip : row->clip)
        EXPECT_GT(Voices(clip->name()), 5u) << clip->name();
    // Grunts are the only voices here, so one expected gain fits them all: the variants have no
    // volume of their own and take that of the plain row.
    for (const auto& v : world.GetSystem<engine::AudioSystem>().Voices())
        EXPECT_FLOAT_EQ(v.params.gain, c.soundsData()->Volume(SoundType::Grunt));
}

// Takes one music source through a full fade, then through a fade cut short by a new play. The
// pointer stays good throughout because later plays use the same source.
TEST_F(SoundTest, MusicFadesOutAndANewPlayCancelsTheFade) {
    auto& c = NewController();
    const float volume = c.soundsData()->Volume(SoundType::BG_Music);
    SoundsController::StopMusicSound(0.5f); // no music source yet: nothing
    SoundsController::PlayMusicSound(SoundType::BG_Music);
    engine::AudioSource* music = c.musicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->gameObject().name(), "BgmAudio");
    EXPECT_EQ(music->transform().parent(), &c.transform());
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->pitch, 1.0f);
    EXPECT_FLOAT_EQ(music->volume, volume);
    EXPECT_TRUE(music->isPlaying());

    SoundsController::StopMusicSound(0.5f);
    // Half of the 0.5 s fade, so the volume must lie strictly between the two ends. The 0.3 s
    // below goes past the end, where the source is silent and also stopped.
    Run(0.25);
    EXPECT_GT(music->volume, 0.0f);
    EXPECT_LT(music->volume, volume);
    EXPECT_TRUE(music->isPlaying());
    Run(0.3);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    EXPECT_FALSE(music->isPlaying());

    SoundsController::PlayMusicSound(SoundType::BG_Music);
    SoundsController::StopMusicSound(0.5f);
    Run(0.25);
    SoundsController::PlayMusicSound(SoundType::BG_Music); // switched on again mid-fade
    EXPECT_FLOAT_EQ(music->volume, volume);
    // The cancelled fade had 0.25 s left. Running 0.5 s goes beyond its end, so if it were still
    // alive it would have lowered the volume and stopped the music.
    Run(0.5);
    EXPECT_FLOAT_EQ(music->volume, volume);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(c.musicSource(), music); // one music source for good
}

// SetGameSoundState(false) turns off music and effects together, and the two setters then bring
// them back one at a time. The music source is made by the first play that is allowed, so a null
// one proves that no play got through.
TEST_F(SoundTest, SwitchingMusicOffStopsNewMusicButNotEffects) {
    auto& c = NewController();
    SoundsController::SetGameSoundState(false);
    SoundsController::PlayMusicSound(SoundType::BG_Music);
    SoundsController::PlaySound(SoundType::BikeBell);
    EXPECT_EQ(c.musicSource(), nullptr);
    EXPECT_EQ(c.oneShotSourceCount(), 0u);
    c.SetSoundState(true);
    SoundsController::PlaySound(SoundType::BikeBell);
    EXPECT_EQ(c.oneShotSourceCount(), 1u);
    EXPECT_EQ(c.musicSource(), nullptr);
    c.SetMusicState(true);
    SoundsController::PlayMusicSound(SoundType::BG_Music);
    EXPECT_NE(c.musicSource(), nullptr);
}

TEST_F(SoundTest, TheSceneMusicSourceFollowsTheMusicSwitch) {
    auto& c = NewController();
    auto& bg = engine::GameObject::Create("Music").AddComponent<engine::AudioSource>();
    // Keeps the source from starting by itself, so only PlayMusic can be the reason it plays.
    bg.playOnStart = false;
    bg.clip = engine::AudioClipLibrary::Get("music_bg");
    c.bg_audioSource.Reset(&bg);
    // The switch is read anew at each PlayMusic call, so changing the value needs no other call to
    // take effect.
    GlobalPrefs::SetMusic(0);
    c.PlayMusic();
    EXPECT_FALSE(bg.isPlaying());
    GlobalPrefs::SetMusic(1);
    c.PlayMusic();
    EXPECT_TRUE(bg.isPlaying());
    c.StopMusic();
    EXPECT_FALSE(bg.isPlaying());
}

// The controller made last is the one in use. Once it is destroyed, the lookup falls back to one
// still in the scenes, and with none at all the static calls do nothing.
TEST_F(SoundTest, WithoutTheRegisteredControllerTheFirstInTheScenesIsUsed) {
    EXPECT_EQ(SoundsController::_soundController(), nullptr);
    SoundsController::PlaySound(SoundType::BikeBell); // no controller: nothing, no crash
    SoundsController::PlayMultiSound(SoundType::Grunt);
    SoundsController::StopMusicSound(1);
    auto& first = NewController("First");
    auto& second = NewController("Second");
    EXPECT_EQ(SoundsController::_soundController(), &second);
    // Destroyed at once, with no frame in between, so the very next PlaySound already has to find
    // the other controller.
    engine::DestroyImmediate(second.gameObject());
    SoundsController::PlaySound(SoundType::BikeBell);
    EXPECT_EQ(SoundsController::_soundController(), &first);
    EXPECT_EQ(first.oneShotSourceCount(), 1u);
}

} // namespace
