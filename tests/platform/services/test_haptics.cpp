// Haptics: every preset reaches the simulated backend with its pattern and time; unsupported devices stay still.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/services/Haptics.h"

using namespace engine;

namespace {

// The backend is static state shared by all tests, so it is replaced both before and after each
// one: playedTotal starts from zero, and a backend switched to unsupported does not reach the next
// test.
class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Haptics::SetBackend(nullptr); // a fresh simulated one
        Haptics::Simulated()->SetLogging(false);
    }
    void TearDown() override { Haptics::SetBackend(nullptr); }
};

TEST_F(HapticsTest, EveryPresetIsRecordedWithItsNameAndShape) {
    struct Case {
        HapticPreset preset;
        const char* name;
        size_t pulses;
    };
    const Case cases[] = {{HapticPreset::Selection, "selection", 1}, {HapticPreset::Success, "success", 2},
                          {HapticPreset::Warning, "warning", 2},     {HapticPreset::Failure, "failure", 3},
                          {HapticPreset::LightImpact, "light", 1},   {HapticPreset::MediumImpact, "medium", 1},
                          {HapticPreset::HeavyImpact, "heavy", 1},   {HapticPreset::RigidImpact, "rigid", 1},
                          {HapticPreset::SoftImpact, "soft", 1}};
    // A preset added to kAllHapticPresets without a row in the table fails here, before the loop
    // could pass without it.
    ASSERT_EQ(std::size(cases), std::size(kAllHapticPresets));
    for (const auto& c : cases) {
        Haptics::Play(c.preset);
        // Play appends at the back, so this is the event just played. The reference is used up
        // before the next Play, which may change the record.
        const auto& e = Haptics::Simulated()->events().back();
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(HapticPatternFor(c.preset).size(), c.pulses) << c.name;
        EXPECT_GT(e.duration, 0);
        EXPECT_GT(e.peak, 0);
    }
    EXPECT_EQ(Haptics::Simulated()->playedTotal(), std::size(cases));
    // Impacts grow in strength.
    EXPECT_LT(HapticPatternFor(HapticPreset::LightImpact)[0].amplitude,
              HapticPatternFor(HapticPreset::MediumImpact)[0].amplitude);
    EXPECT_LT(HapticPatternFor(HapticPreset::MediumImpact)[0].amplitude,
              HapticPatternFor(HapticPreset::HeavyImpact)[0].amplitude);
}

TEST_F(HapticsTest, EventsCarryTheFrameAndTimesTheyPlayedAt) {
    World w;
    for (int i = 0; i < 30; ++i)
        w.Frame(0.1);
    // Game time follows the scale and real time does not: 30 frames of 0.1 give 3.0 s, and 10 more
    // at half speed add 0.5, so the event reads 3.5 s of game time against 4.0 s of real time at
    // frame 40.
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 10; ++i)
        w.Frame(0.1);
    Haptics::Play(HapticPreset::MediumImpact);
    const auto& e = Haptics::Simulated()->events().back();
    EXPECT_EQ(e.frame, 40u);
    EXPECT_NEAR(e.realTime, 4.0, 1e-9);
    EXPECT_NEAR(e.gameTime, 3.5, 1e-6);
}

TEST_F(HapticsTest, UnsupportedDevicesPlayNothing) {
    Haptics::Simulated()->SetSupported(false);
    EXPECT_FALSE(Haptics::IsSupported());
    Haptics::Play(HapticPreset::HeavyImpact);
    EXPECT_TRUE(Haptics::Simulated()->events().empty());
}

TEST_F(HapticsTest, TheRecordKeepsTheLatestEventsOnly) {
    // Three times the kept number forces old events out. Failure is played last and just once, so
    // its name at the back proves that the newest event survived, while playedTotal still counts
    // the dropped ones.
    const size_t n = SimulatedHaptics::kKeep * 3;
    for (size_t i = 0; i < n; ++i)
        Haptics::Play(i + 1 == n ? HapticPreset::Failure : HapticPreset::LightImpact);
    EXPECT_LE(Haptics::Simulated()->events().size(), SimulatedHaptics::kKeep);
    EXPECT_EQ(Haptics::Simulated()->events().back().name, "failure");
    EXPECT_EQ(Haptics::Simulated()->playedTotal(), n);
}

} // namespace
