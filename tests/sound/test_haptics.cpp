// Haptics: each preset operation, the player's switch, and the game-time throttle of HapticsController.
#include "SoundTestSupport.h"

#include "sound/HapticImpact.h"
#include "sound/HapticsController.h"

using engine::Time;
using Keldrin::Tools::GlobalPrefs;

namespace {

// Checks haptics by counting the events that the simulated backend records. The HapticImpact calls
// are tested against the preference switch alone, while the HapticsController calls also pass a
// timer held by a component in the world. The throttle tests therefore alternate world.Frame,
// which moves that timer on, with static calls whose effect shows in the running event total.
TEST_F(SoundTest, EachImpactPlaysItsPresetOnEveryCallWhileHapticsAreOn) {
    struct Case {
        void (*op)();
        const char* preset;
    } cases[] = {{HapticImpact::LowHapticImpact, "light"},      {HapticImpact::MediumHapticImpact, "medium"},
                 {HapticImpact::HeavyHapticImpact, "heavy"},    {HapticImpact::SoftImpact, "soft"},
                 {HapticImpact::SuccessImpact, "success"},      {HapticImpact::FailureImpact, "failure"},
                 {HapticImpact::WarningHapticImpact, "warning"}};
    ASSERT_TRUE(HapticImpact::hapticsSupported());
    for (const auto& k : cases) {
        const size_t before = Vibrations();
        k.op();
        k.op(); // unthrottled: however close together
        ASSERT_EQ(Vibrations() - before, 2u) << k.preset;
        EXPECT_EQ(engine::Haptics::Simulated()->events().back().name, k.preset);
    }
    GlobalPrefs::SetHaptics(0); // read on every call
    for (const auto& k : cases)
        k.op();
    // Seven presets played twice give 14 events; the pass with haptics off adds none, and the last
    // call makes 15.
    EXPECT_EQ(Vibrations(), 2 * std::size(cases));
    GlobalPrefs::SetHaptics(1);
    HapticImpact::HeavyHapticImpact();
    EXPECT_EQ(Vibrations(), 2 * std::size(cases) + 1);
}

struct ThrottleCase {
    const char* label;
    double gap; // game seconds between the two presses
    // Total for the whole test, including the two vibrations of the first frame: 2 means the last
    // press was dropped, 3 that it went through.
    size_t vibrations;
};

class Throttle : public SoundTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(Throttle, SecondPressVibratesOnlyOnceTheDelayHasPassed) {
    const auto& k = GetParam();
    engine::GameObject::Create("Haptics").AddComponent<HapticsController>();
    HapticsController::MediumHapticImpact(); // before the first frame: closed
    EXPECT_EQ(Vibrations(), 0u);
    world.Frame(0.1);
    HapticsController::MediumHapticImpact();
    HapticsController::LowHapticImpact(); // the same frame as an accepted one: accepted too
    ASSERT_EQ(Vibrations(), 2u);
    Time::SetTimeScale(0.5f); // the gap is game time
    // Frame takes unscaled seconds, so the gap is divided by the scale: for 0.05 the frame lasts
    // 0.1 s and adds 0.05 s of game time. A throttle running on real time would accept that press
    // and fail the case.
    world.Frame(k.gap / 0.5);
    HapticsController::MediumHapticImpact();
    EXPECT_EQ(Vibrations(), k.vibrations);
}

INSTANTIATE_TEST_SUITE_P(Gaps, Throttle,
                         ::testing::Values(ThrottleCase{"HalfTheDelay", 0.05, 2}, ThrottleCase{"TheDelay", 0.1, 3},
                                           ThrottleCase{"Longer", 0.3, 3}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SoundTest, ThrottleWithHapticsOffPlaysNothingButStillRestartsTheTimer) {
    auto& h = engine::GameObject::Create("Haptics").AddComponent<HapticsController>();
    GlobalPrefs::SetHaptics(0);
    world.Frame(0.1);
    HapticsController::MediumHapticImpact(); // accepted by the throttle, felt by nobody
    EXPECT_EQ(Vibrations(), 0u);
    EXPECT_FLOAT_EQ(h.hapticsTimer, 0.0f);
    GlobalPrefs::SetHaptics(1);
    world.Frame(0.05);
    HapticsController::LowHapticImpact();
    EXPECT_EQ(Vibrations(), 0u); // 0.05 s since the silent one
    // Brings the timer to 0.1 s since the silent press. The refused press halfway did not restart
    // it, or the next one would be refused too.
    world.Frame(0.05);
    HapticsController::LowHapticImpact();
    EXPECT_EQ(Vibrations(), 1u);
}

TEST_F(SoundTest, ThrottleNeedsAControllerAndHoldsWhileTheClockIsStopped) {
    HapticsController::MediumHapticImpact();
    EXPECT_EQ(Vibrations(), 0u);
    engine::GameObject::Create("Haptics").AddComponent<HapticsController>();
    world.Frame(0.2);
    HapticsController::MediumHapticImpact();
    EXPECT_EQ(Vibrations(), 1u);
    Time::SetTimeScale(0);
    // Sixty frames are a full second of real time, ten times the delay, but at time scale 0 they
    // add no game time.
    for (int i = 0; i < 60; ++i)
        world.Frame(kFrame);
    HapticsController::MediumHapticImpact();
    EXPECT_EQ(Vibrations(), 1u);
}

} // namespace
