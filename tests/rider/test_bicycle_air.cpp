// Airborne rules: the landing clock (short hops add up), the stunt trigger's height and time rules, one stunt per jump.
#include "RiderScene.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

namespace {

class BicycleAir : public RiderScene {
protected:
    // A long flat track, and the bicycle coasting on it at minSpeed.
    Bike Coasting(float startHeight) {
        Ground({0, -0.5f, 100}, {20, 1, 400});
        Bike bike = MakeBike({0, 0.5f + startHeight, 0});
        Frames(1);
        EventManager::DoFirePointerUp();
        return bike;
    }
    // Lifts the grounded bicycle by h and lets it fall back.
    void Hop(Bike& bike, float h) { bike.rb->SetPosition(bike.rb->position() + Vector3(0, h, 0)); }
    bool Landed(Bike& bike) {
        return RunUntil([&] { return bike.controller->isGrounded(); }, 10);
    }
};

TEST_F(BicycleAir, ShortHopsAddUpUntilALandingOfASecondCounts) {
    Bike bike = Coasting(3.1f); // about 0.8 s of falling
    ASSERT_TRUE(Landed(bike));
    float first = bike.controller->airborneTime();
    EXPECT_NEAR(first, 0.8f, 0.06f);
    EXPECT_EQ(Voices("bike_land"), 0u); // too short: no sound, and the clock keeps its time
    size_t vibrationsBefore = Haptics::Simulated()->events().size();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(bike.controller->airborneTime(), first);

    Hop(bike, 0.42f); // about 0.3 s more
    ASSERT_TRUE(RunUntil([&] { return !bike.controller->isGrounded(); }, 1));
    ASSERT_TRUE(Landed(bike));
    EXPECT_EQ(Voices("bike_land"), 1u);
    EXPECT_LT(bike.controller->airborneTime(), 0.05f); // counted, so the clock starts again
    bool medium = false;
    auto& events = Haptics::Simulated()->events();
    for (size_t i = vibrationsBefore; i < events.size(); ++i)
        medium = medium || events[i].preset == HapticPreset::MediumImpact;
    EXPECT_TRUE(medium);
}

TEST_F(BicycleAir, ContactsSteeperThanTheSlopeLimitDoNotGround) {
    Bike bike = Coasting(0.2f);
    bike.controller->settings.maxSlopeAngle = 0; // "smaller than": not even the flat ground's normal qualifies
    Seconds(1);
    EXPECT_TRUE(bike.controller->shouldCheckGround());
    EXPECT_FALSE(bike.controller->isGrounded());
    bike.controller->settings.maxSlopeAngle = 90;
    Frames(2);
    EXPECT_TRUE(bike.controller->isGrounded());
    EXPECT_NEAR(bike.controller->groundNormal().y, 1, 1e-4f);
}

struct StuntRuleCase {
    const char* name;
    float jumpHeight;
    int stunts; // raised during the jump
};

class StuntTrigger : public BicycleAir, public ::testing::WithParamInterface<StuntRuleCase> {};

// The stunt list's smallest minimum height is 5; the trigger waits 0.5 s of airborne time.
TEST_P(StuntTrigger, RaisesOncePerJumpAndOnlyHighEnoughAndLateEnough) {
    const StuntRuleCase& k = GetParam();
    Bike bike = Coasting(0);
    ASSERT_TRUE(Landed(bike));
    Seconds(0.2);
    std::vector<float> airborneAtRaise, heightAtRaise;
    EventManager::OnPerformStunt.Subscribe(decltype(EventManager::OnPerformStunt)::Handler::Inline(this, [&](float h) {
        airborneAtRaise.push_back(bike.controller->airborneTime());
        heightAtRaise.push_back(h);
    }));
    Hop(bike, k.jumpHeight);
    ASSERT_TRUE(RunUntil([&] { return !bike.controller->isGrounded(); }, 1));
    ASSERT_TRUE(Landed(bike));
    ASSERT_EQ(static_cast<int>(airborneAtRaise.size()), k.stunts);
    for (size_t i = 0; i < airborneAtRaise.size(); ++i) {
        EXPECT_GE(airborneAtRaise[i], 0.5f);
        EXPECT_GE(heightAtRaise[i], 5.0f);
    }
    Seconds(1.5); // the stunt completes and clears the flag
    EXPECT_FALSE(bike.controller->isPerformingStunt());
    if (k.stunts == 0) return;
    // A new jump may have its own stunt.
    Hop(bike, k.jumpHeight);
    ASSERT_TRUE(RunUntil([&] { return !bike.controller->isGrounded(); }, 1));
    ASSERT_TRUE(Landed(bike));
    EXPECT_EQ(static_cast<int>(airborneAtRaise.size()), 2 * k.stunts);
}

INSTANTIATE_TEST_SUITE_P(Jumps, StuntTrigger,
                         ::testing::Values(StuntRuleCase{"BelowTheSmallestHeight", 4.5f, 0},
                                           // Falls for ~2.4 s: time for several draws, yet one stunt.
                                           StuntRuleCase{"HighJump", 30, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BicycleAir, StuntWaitsForTheAirborneDelayEvenHighUp) {
    Bike bike = Coasting(0);
    ASSERT_TRUE(Landed(bike));
    Seconds(0.2);
    bike.controller->settings.delayBeforePerformingStunt = 1.2f;
    Hop(bike, 30);
    ASSERT_TRUE(RunUntil([&] { return !bike.controller->isGrounded(); }, 1));
    ASSERT_TRUE(RunUntil([&] { return bike.controller->isPerformingStunt(); }, 3));
    EXPECT_GE(bike.controller->airborneTime(), 1.2f);
}

} // namespace
