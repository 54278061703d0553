// Finish line and multiplier zones, speed triggers, the speedometer needle and the early-level keep-alive rule.
#include "RiderScene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/spline/SplineFollower.h"
#include "rider/FinishLine.h"
#include "rider/FinishMultiplier.h"
#include "rider/ObstacleCollisionHandler.h"
#include "rider/SpeedTrigger.h"
#include "rider/SpeedometerNeedle.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

namespace {

// Rider sends a tagged ball through real trigger volumes, and Zone builds a multiplier block as
// authoring would. Results are read from the components, the stored preferences and the simulated
// haptics.
class Track : public RiderScene {
protected:
    // A ball rolling along +z with the given tag, as a rider would cross the run-out.
    Rigidbody& Rider(const std::string& tag, const Vector3& at, float speed) {
        GameObject& go = GameObject::Create(tag + "Ball");
        go.SetTag(tag);
        go.transform().SetPosition(at);
        go.AddComponent<SphereCollider>().radius = 0.4f;
        auto& rb = go.AddComponent<Rigidbody>();
        // Without gravity the ball keeps its height and rolls straight on, so speed times time
        // tells where it is: at 10 it covers 15 units in 1.5 s, well past a line at z = 5.
        rb.useGravity = false;
        rb.SetVelocity({0, 0, speed});
        return rb;
    }
    // The label and the optional body are in place, and the multiplier is set, before
    // CacheComponentsAndInitialize runs. That call fills in the zone's references and writes the
    // label text, so it has to come last.
    FinishMultiplier& Zone(int multiplier, float z, bool withBody) {
        GameObject& block = Box("Zone" + std::to_string(multiplier), {0, 0.5f, z}, {4, 2, 1}, "Untagged", 0);
        if (withBody) block.AddComponent<Rigidbody>().useGravity = false;
        GameObject& label = GameObject::Create("Label");
        label.transform().SetParent(&block.transform(), false);
        rider_test::AddLabel(label);
        auto& zone = block.AddComponent<FinishMultiplier>();
        zone.multiplier = multiplier;
        zone.CacheComponentsAndInitialize();
        return zone;
    }
    // Counts the medium impacts played so far. The zones give one for each touch they react to, so
    // this tells how many reactions there were.
    int Mediums() {
        int n = 0;
        for (auto& e : Haptics::Simulated()->events())
            n += e.preset == HapticPreset::MediumImpact;
        return n;
    }
};

TEST_F(Track, FinishLineTellsTheGameOnceAndOnlyForThePlayer) {
    GameObject& line = Trigger("Finish", {0, 0.5f, 5}, {10, 3, 1});
    auto& finish = line.AddComponent<FinishLine>();
    finish.coll.Reset(line.GetComponent<BoxCollider>());
    EXPECT_EQ(FinishLine::Instance(), &finish);
    EXPECT_EQ(FinishLine::Collider(), line.GetComponent<BoxCollider>());
    // The other rider crosses first, which also shows that its crossing doesn't use up the
    // one-time trigger.
    Rider("Npc", {0, 0.5f, 0}, 10);
    Seconds(1.5);
    EXPECT_EQ(Count("finish"), 0);
    Rigidbody& player = Rider("Player", {0, 0.5f, 0}, 10);
    Seconds(1.5);
    // Only the position is reset; the ball keeps rolling and enters the trigger a second time. The
    // count must stay at 1.
    player.SetPosition({0, 0.5f, 0}); // and across it again
    Seconds(1.5);
    EXPECT_EQ(Count("finish"), 1);
    EXPECT_TRUE(finish.hasTriggered);
}

TEST_F(Track, ANewFinishLineReplacesTheOldOne) {
    auto& first = Trigger("Finish1", {0, 0, 0}, {1, 1, 1}).AddComponent<FinishLine>();
    // A Ref turns false once its object is destroyed, so it can be tested where the plain
    // reference first would dangle. The check comes after a frame, which gives the removal time to
    // happen.
    Ref<FinishLine> old(&first);
    auto& second = Trigger("Finish2", {0, 0, 9}, {1, 1, 1}).AddComponent<FinishLine>();
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(FinishLine::Instance(), &second);
}

TEST_F(Track, AuthoringSetsUpTheZoneBlock) {
    // Built with a body, which the set-up must make kinematic so that the block stands still until
    // it is hit.
    FinishMultiplier& ten = Zone(10, 3, true);
    EXPECT_EQ(rider_test::LabelText(*ten.text), "x10");
    EXPECT_TRUE(ten.coll->isTrigger);
    ASSERT_TRUE(ten.rb);
    EXPECT_TRUE(ten.rb->isKinematic);
    EXPECT_FALSE(ten.rotateAnim);
}

TEST_F(Track, FirstZoneTouchedSetsTheMultiplierAndEveryTouchedBlockIsKnockedAway) {
    FinishMultiplier& two = Zone(2, 4, true);
    FinishMultiplier& five = Zone(5, 8, true);
    Frames(1);
    EXPECT_FALSE(FinishMultiplier::isTriggered);
    // At speed 12 this ball covers 18 units and passes both zones at z = 4 and z = 8, so a missing
    // reaction can't be for want of contact.
    Rider("Npc", {0, 0.5f, 0}, 12);
    Seconds(1.5);
    EXPECT_FALSE(FinishMultiplier::isTriggered); // not the player
    EXPECT_TRUE(two.rb->isKinematic);

    Rider("Player", {1.5f, 0.5f, 0}, 12);
    // The zone at z = 8 is reached last, so once its body is no longer kinematic both blocks have
    // been touched. The wait gives up after 3 s.
    ASSERT_TRUE(RunUntil([&] { return !five.rb->isKinematic; }, 3));
    Frames(2);
    // The value stays 2 although the x5 block was hit afterwards: later zones are still knocked
    // away but no longer change the multiplier.
    EXPECT_EQ(GlobalPrefs::FinishMultiplier(), 2);
    EXPECT_EQ(FinishMultiplier::currentMultiplier, 2);
    for (FinishMultiplier* zone : {&two, &five}) {
        EXPECT_FALSE(zone->rb->isKinematic);
        EXPECT_FALSE(zone->coll->isTrigger);
        EXPECT_NEAR(zone->rb->velocity().z, 200, 5); // the rider's forward × forceToAdd
    }
    EXPECT_EQ(Mediums(), 2);
}

TEST_F(Track, AZoneWithoutABodyStaysATriggerAndOnlyReactsAgain) {
    // Starts the stored value from 0, so the 3 read later must have been written by this zone.
    GlobalPrefs::SetFinishMultiplier(0);
    FinishMultiplier& three = Zone(3, 4, false);
    Frames(1);
    Rigidbody& player = Rider("Player", {0, 0.5f, 0}, 12);
    Seconds(1);
    EXPECT_EQ(GlobalPrefs::FinishMultiplier(), 3);
    // 7 belongs to no zone here, so any later write by the x3 zone would show.
    GlobalPrefs::SetFinishMultiplier(7); // a later touch must not write it again
    player.SetPosition({0, 0.5f, 0});
    Seconds(1);
    EXPECT_TRUE(three.coll->isTrigger);
    EXPECT_EQ(GlobalPrefs::FinishMultiplier(), 7);
    // One impact for each crossing: the block remains a trigger and reacts again, though the
    // multiplier is already settled.
    EXPECT_EQ(Mediums(), 2);
}

TEST_F(Track, SpeedTriggerRetunesOnlyTheFirstComputerRider) {
    GameObject& gate = Trigger("Gate", {0, 0, 0}, {10, 3, 1});
    auto& trigger = gate.AddComponent<SpeedTrigger>();
    trigger.speedToSet = 14;
    // A SplineFollower on the root is what marks a computer rider. The collider sits on a child,
    // so the trigger has to search upwards for it, and the follower is disabled so that nothing
    // moves along a spline.
    auto rider = [&](const std::string& name, bool follower) -> Collider& {
        GameObject& root = GameObject::Create(name);
        if (follower) root.AddComponent<SplineFollower>().SetEnabled(false);
        GameObject& part = GameObject::Create(name + "Body");
        part.transform().SetParent(&root.transform(), false);
        return part.AddComponent<SphereCollider>();
    };
    Collider& player = rider("Player", false);
    Collider& first = rider("Npc1", true);
    Collider& second = rider("Npc2", true);
    // OnTriggerEnter is called directly, so no physics step is needed and the order of riders is
    // certain. The player goes first to show that it leaves the trigger unused.
    trigger.OnTriggerEnter(player);
    EXPECT_FALSE(trigger.hasTriggered);
    trigger.OnTriggerEnter(first);
    trigger.OnTriggerEnter(second);
    EXPECT_FLOAT_EQ(first.GetComponentInParent<SplineFollower>()->followSpeed, 14);
    // 10 is the follower's untouched speed: the first computer rider used up the trigger.
    EXPECT_FLOAT_EQ(second.GetComponentInParent<SplineFollower>()->followSpeed, 10);
    EXPECT_TRUE(trigger.hasTriggered);
}

struct NeedleCase {
    float fraction, angle;
};

class Needle : public RiderScene, public ::testing::WithParamInterface<NeedleCase> {};

TEST_P(Needle, TurnsWithTheSpeedFractionWithinItsLimits) {
    GameObject& go = GameObject::Create("Needle");
    // The angle at rest is 10 and the limit 90, so the needle turns through 80 degrees: a fraction
    // of 0.5 gives 10 + 0.5 * 80 = 50.
    go.transform().SetLocalEulerAngles({0, 0, 10});
    go.AddComponent<SpeedometerNeedle>().rotationLimit = {0, 0, 90};
    Frames(1);
    EventManager::DoFireToggleCurrentSpeedPercentage(GetParam().fraction);
    EXPECT_NEAR(go.transform().localEulerAngles().z, GetParam().angle, 1e-3f);
}

// Fractions outside 0 to 1 stop at the ends: 1.7 gives 90 like 1, and -0.3 gives 10 like 0.
INSTANTIATE_TEST_SUITE_P(Fractions, Needle,
                         ::testing::Values(NeedleCase{0.5f, 50}, NeedleCase{1.7f, 90}, NeedleCase{1, 90},
                                           NeedleCase{-0.3f, 10}, NeedleCase{0, 10}));

struct LevelCase {
    int levelNo;
    bool keptAlive;
};

class EarlyLevels : public RiderScene, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EarlyLevels, ObstaclesOnlyDeflectBelowTheCollisionLevel) {
    // The level is stored before the load event is fired, because the handler decides on that
    // event whether the bike can be kept alive.
    GlobalPrefs::SetLevelNo(GetParam().levelNo);
    Bike bike = MakeBike({0, 1, 0});
    bike.controller->SetEnabled(false); // waiting for the first touch, as a level holds it
    GameObject::Create("Handler").AddComponent<ObstacleCollisionHandler>();
    Frames(1);
    EventManager::DoFireLoadLevel();
    EXPECT_EQ(bike.controller->settings.canKeepAlive, GetParam().keptAlive);
}

// Stored levels 0 and 1 keep the bike alive; 2 is the first where a collision counts, which pins
// the limit from both sides.
INSTANTIATE_TEST_SUITE_P(CollisionLevel2, EarlyLevels,
                         ::testing::Values(LevelCase{0, true}, LevelCase{1, true}, LevelCase{2, false},
                                           LevelCase{5, false}));

} // namespace
