// The sound components: random clips, ambience, sounds on enable and on click, the volume setter, scene data.
#include "SoundTestSupport.h"

#include "platform/audio/AudioComponents.h"
#include "platform/audio/Synth.h"
#include "platform/core/Clock.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiComponents.h"
#include "sound/Ambiance.h"
#include "sound/HapticsController.h"
#include "sound/PlayRandomClip.h"
#include "sound/PlaySfx.h"
#include "sound/PlaySfxOnClick.h"
#include "sound/PlaySfxOnEnable.h"
#include "sound/SoundComponents.h"
#include "sound/VolumeSetter.h"

using engine::Time;
using Keldrin::Tools::GlobalPrefs;

namespace {

// The name passed in is the one Voices(name) counts by, so each clip in a test needs its own.
engine::AudioClipPtr Beep(const std::string& name) {
    return engine::Synth::ToClip(name, engine::Synth::Tone(engine::Wave::Sine, 440, 0.2, 0.5f, 22050));
}

// One row of the table: how many clips the component holds, and which of them may be heard. An
// index left out of playable must not sound even once.
struct RandomCase {
    int clips;
    std::vector<int> playable; // indices that may sound
};

class RandomClip : public SoundTest, public ::testing::WithParamInterface<RandomCase> {};

// Counts what each clip played after one automatic play and 200 by hand. The last clip must stay
// silent unless it is the only one, so with three clips the draws fall on 0 and 1, and with two
// they all fall on 0.
TEST_P(RandomClip, DrawsOverAllButTheLastClip) {
    const auto& k = GetParam();
    auto& o = engine::GameObject::Create("Crowd");
    auto& source = o.AddComponent<engine::AudioSource>();
    auto& r = o.AddComponent<PlayRandomClip>();
    std::vector<engine::AudioClipPtr> keep;
    for (int i = 0; i < k.clips; ++i)
        r.clips.push_back(keep.emplace_back(Beep("random_" + std::to_string(i))));
    // Pinned before the first frame because that is when the reseed happens. The fraction .5 puts
    // the clock at millisecond 500, so the seed does not depend on when the test runs.
    engine::Clock::OverrideUnixSeconds(1000.5); // the reseed reads the wall clock's millisecond
    world.Frame(kFrame);                        // starts: takes its own source, reseeds, plays once
    engine::Clock::OverrideUnixSeconds(-1);
    EXPECT_EQ(r.audioSource.Get(), &source);
    // No frame runs between these plays, so none of the voices ends and every play can still be
    // counted below.
    for (int i = 0; i < 200; ++i)
        r.Play();
    std::vector<size_t> heard;
    for (int i = 0; i < k.clips; ++i)
        heard.push_back(Voices("random_" + std::to_string(i)));
    size_t total = 0;
    for (int i = 0; i < k.clips; ++i) {
        const bool playable = std::find(k.playable.begin(), k.playable.end(), i) != k.playable.end();
        // The floor of 20 is loose on purpose. With two playable clips each expects about 100 of
        // the 201 plays, and a single playable clip takes them all.
        if (playable)
            EXPECT_GT(heard[static_cast<size_t>(i)], 20u) << i;
        else
            EXPECT_EQ(heard[static_cast<size_t>(i)], 0u) << i;
        total += heard[static_cast<size_t>(i)];
    }
    // One play from the start plus 200 by hand make 201. With no clips the start and every Play()
    // do nothing, so the sum is 0.
    EXPECT_EQ(total, k.clips ? 201u : 0u);
}

// The one-clip row is the exception to the rule: its clip is both first and last, and it is still
// played.
INSTANTIATE_TEST_SUITE_P(Counts, RandomClip,
                         ::testing::Values(RandomCase{3, {0, 1}}, RandomCase{2, {0}}, RandomCase{1, {0}},
                                           RandomCase{0, {}}),
                         [](const auto& info) { return std::to_string(info.param.clips) + "Clips"; });

// Two reasons for silence, checked in turn: playOnStart is off, and then Play() is called on an
// object that has no AudioSource.
TEST_F(SoundTest, RandomClipWaitsWhenToldAndNeedsASource) {
    auto& o = engine::GameObject::Create("Quiet");
    auto& r = o.AddComponent<PlayRandomClip>();
    auto clip = Beep("random_solo");
    r.clips = {clip};
    // Must be cleared before the first frame, since the start in that frame is what would play a
    // clip.
    r.playOnStart = false;
    world.Frame(kFrame);
    EXPECT_EQ(Voices(), 0u);
    r.Play(); // no source anywhere: nothing
    EXPECT_EQ(Voices(), 0u);
}

// The first sound comes with the first frame and the next one after a delay that slows down with
// the time scale, while the clips themselves run in real time.
TEST_F(SoundTest, AmbianceRepeatsEveryDelayOfGameTime) {
    auto& c = NewController();
    auto& a = engine::GameObject::Create("Birds").AddComponent<Ambiance>();
    a.sound = SoundType::CupJump;
    a.delay = 0.5f;
    world.Frame(kFrame);
    EXPECT_EQ(Voices("cup_jump"), 1u); // at once
    Time::SetTimeScale(0.5f);
    // At half speed 0.9 s of running gives 0.45 s of game time, short of the 0.5 s delay. The
    // further 0.2 s below brings it to 0.55 s, which is past it.
    Run(0.9); // 0.45 s of game time
    EXPECT_EQ(c.oneShotSourceCount(), 1u);
    Run(0.2);
    EXPECT_EQ(Voices("cup_jump"), 1u);     // the first ended in real time
    EXPECT_EQ(c.oneShotSourceCount(), 2u); // but its source is not back: 0.84 s + 0.5 s of game time
}

// Neither sound nor delay is set, so the component runs on its defaults. It must take no source
// from the pool and write nothing to the log, however often it comes round in the 12 s.
TEST_F(SoundTest, AmbianceWithEmptyIsSilentAndQuiet) {
    auto& c = NewController();
    engine::GameObject::Create("Nothing").AddComponent<Ambiance>();
    Run(12);
    EXPECT_EQ(c.oneShotSourceCount(), 0u);
    EXPECT_EQ(Voices(), 0u);
    // The streamed front() is evaluated only when the check fails, that is when there is at least
    // one line, so an empty log does no harm here.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// Each switch from inactive to active owes one sound after a tenth of a second. Four frames fall
// short of that delay and seven go past it, which is what the runs below rely on.
TEST_F(SoundTest, PlaySfxOnEnableSoundsATenthOfARealSecondAfterEachEnable) {
    NewController();
    auto& o = engine::GameObject::Create("Panel");
    // Inactive before the component is added, so that adding it does not count as an enable and
    // soundType is set by the time the first one happens.
    o.SetActive(false);
    o.AddComponent<PlaySfxOnEnable>().soundType = SoundType::CardWhoosh;
    // At scale 0 game time stands still, so a delay counted in game time would never end and the
    // first sound would never come.
    Time::SetTimeScale(0); // a paused game still hears its panels
    o.SetActive(true);
    Run(4 * kFrame);
    EXPECT_EQ(Voices("card_whoosh"), 0u);
    Run(3 * kFrame);
    EXPECT_EQ(Voices("card_whoosh"), 1u);
    o.SetActive(false);
    o.SetActive(true);
    o.SetActive(false); // gone before the delay is up: it sounds all the same
    Run(7 * kFrame);
    // Two, because the first whoosh is still sounding when the second starts. The last
    // SetActive(false) neither cancels the waiting sound nor adds one.
    EXPECT_EQ(Voices("card_whoosh"), 2u);
}

// Follows one button through four presses: with haptics, without haptics, with the component
// disabled, and enabled again.
TEST_F(SoundTest, PlaySfxOnClickSoundsAndVibratesAfterTheClickWhileEnabled) {
    NewController();
    engine::GameObject::Create("Haptics").AddComponent<HapticsController>();
    auto& o = engine::GameObject::Create("Button");
    auto& button = o.AddComponent<engine::Button>();
    auto& sfx = o.AddComponent<PlaySfxOnClick>();
    // Checked before any frame has run: the component finds its button while it is being added, so
    // the Button has to be on the object first.
    EXPECT_EQ(sfx._btn.Get(), &button);
    EXPECT_EQ(sfx.soundType, SoundType::ButtonClick);
    Run(0.2);
    button.Press();
    Run(4 * kFrame);
    // Sound and vibration share the wait after a click. Neither is there after four frames, and
    // both are after seven.
    EXPECT_EQ(Voices("ui_click"), 0u);
    EXPECT_EQ(Vibrations(), 0u);
    Run(3 * kFrame);
    EXPECT_EQ(Voices("ui_click"), 1u);
    ASSERT_EQ(Vibrations(), 1u);
    EXPECT_EQ(engine::Haptics::Simulated()->events().back().name, "medium");

    Run(0.2);
    sfx.useHaptic = false;
    button.Press();
    Run(0.2);
    // Vibrations() is a running total, so staying at 1 means the second press added none. The 0.2
    // s run is longer than the click delay, so it is not just late.
    EXPECT_EQ(Vibrations(), 1u);
    sfx.SetEnabled(false);
    button.Press();
    Run(0.2);
    // Zero covers two things: the click from the press before has rung out by now, and the press
    // made while disabled started nothing.
    EXPECT_EQ(Voices("ui_click"), 0u);
    sfx.SetEnabled(true); // listens again, once
    button.Press();
    Run(7 * kFrame);
    // A listener left behind by the disable, or added twice by the enable, would show up here as
    // two voices.
    EXPECT_EQ(Voices("ui_click"), 1u);
}

// Both passes begin at a volume of 0.7. With the switch at 1 the first frame leaves it alone, and
// with 0 it brings it down to 0.
TEST_F(SoundTest, VolumeSetterMutesItsSourceWhenTheSoundSwitchIsOff) {
    for (int sound : {1, 0}) {
        GlobalPrefs::SetSound(sound);
        auto& o = engine::GameObject::Create("Engine");
        auto& source = o.AddComponent<engine::AudioSource>();
        source.volume = 0.7f;
        // The switch and the source's volume are both set before this, as the component has acted
        // on them by the end of the next frame.
        o.AddComponent<VolumeSetter>();
        world.Frame(kFrame);
        EXPECT_FLOAT_EQ(source.volume, sound ? 0.7f : 0.0f);
    }
}

TEST_F(SoundTest, ComponentsComeFromSceneDataAndPlaySfxRunsAsAButtonAction) {
    auto& registry = engine::ComponentRegistry::Instance();
    // The scene text names its components by type, so all four groups are registered before
    // ReadJson is called.
    engine::RegisterSerialComponents(registry);
    engine::RegisterAudioComponents(registry);
    engine::RegisterUiComponents(registry);
    RegisterSoundComponents(registry);
    // Objects refer to each other by id, and the order in the list does not matter: "sounds"
    // points at "music", which comes after it, and "button" points back at "bell".
    const engine::Json doc = engine::Json::parse(R"({"objects": [
        {"id": "sounds", "name": "Sounds", "components": [{"type": "SoundsController", "bg_audioSource": "music"}]},
        {"id": "music", "name": "Music", "components": [{"type": "AudioSource", "clip": "music_bg", "playOnStart": false}]},
        {"id": "haptics", "name": "Haptics", "components": [{"type": "HapticsController", "hapticsDelay": 0.2}]},
        {"id": "bell", "name": "Bell", "components": [{"type": "PlaySfx", "soundType": "BikeBell"}]},
        {"id": "wind", "name": "Wind", "components": [{"type": "Ambiance", "delay": 8, "sound": "ForestAmbiance"}]},
        {"id": "grunts", "name": "Grunts", "components": [
            {"type": "AudioSource", "playOnStart": false},
            {"type": "PlayRandomClip", "clips": ["grunt", "grunt_2", "grunt_3"], "playOnStart": false}]},
        {"id": "button", "name": "Button", "components": [
            {"type": "Button", "onClick": [{"target": "bell", "component": "PlaySfx", "method": "PlaySound"}]},
            {"type": "PlaySfxOnClick", "soundType": "CardWhoosh", "useHaptic": false},
            {"type": "PlaySfxOnEnable", "soundType": "CupJump"},
            {"type": "VolumeSetter"}]}
    ]})");
    std::vector<engine::GameObject*> created;
    std::string error;
    auto* scene = world.scenes().GetActiveScene();
    ASSERT_TRUE(engine::SceneFile::ReadJson(doc, "sounds.json", *scene, created, error)) << error;
    // Reading only builds the objects and lists them in created. They are finished here, before
    // the first frame lets them start.
    world.FinishConstruction(created);
    world.Frame(kFrame);
    auto* controller = SoundsController::_soundController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->bg_audioSource->gameObject().name(), "Music");
    EXPECT_FLOAT_EQ(world.FindObjectOfType<HapticsController>()->hapticsDelay, 0.2f);
    EXPECT_EQ(world.FindObjectOfType<Ambiance>()->sound, SoundType::ForestAmbiance);
    EXPECT_EQ(world.FindObjectOfType<PlayRandomClip>()->clips.size(), 3u);
    EXPECT_EQ(Voices("forest_ambience"), 1u);

    world.FindObjectOfType<engine::Button>()->Press();
    // No frame has run since the press, so the button action plays its sound at once, unlike
    // PlaySfxOnClick, which waits.
    EXPECT_EQ(Voices("bike_bell"), 1u);
    // Long enough for both tenth-of-a-second waits: the whoosh counted from the press, and the cup
    // jump counted from the enable when the scene came up.
    Run(0.15);
    EXPECT_EQ(Voices("card_whoosh"), 1u);
    EXPECT_EQ(Voices("cup_jump"), 1u);

    // Written back as names, and a bad name is refused with the place it was found.
    engine::Json out;
    ASSERT_TRUE(engine::SceneFile::Write(*scene, out, error)) << error;
    EXPECT_NE(out.dump().find("\"soundType\":\"BikeBell\""), std::string::npos);
    const engine::Json bad = engine::Json::parse(
        R"({"objects": [{"id": "x", "name": "Bad", "components": [{"type": "Ambiance", "sound": "Trumpet"}]}]})");
    std::vector<engine::GameObject*> refused;
    EXPECT_FALSE(engine::SceneFile::ReadJson(bad, "bad.json", *scene, refused, error));
    // A read that fails may have built some objects already, so the list goes to
    // DiscardConstruction instead of FinishConstruction.
    world.DiscardConstruction(refused);
    // The message has to lead to the spot by itself: the file, the object's path in the scene, and
    // the name that was not known.
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("/Bad"), std::string::npos) << error;
    EXPECT_NE(error.find("unknown sound \"Trumpet\""), std::string::npos) << error;
}

} // namespace
