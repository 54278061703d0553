// Riders: knock-downs by the player and by flying bicycles, the boss, competitive speeds, the early-level boost.
#include "RaceScene.h"

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/serial/SceneFile.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"
#include "race/Boss.h"
#include "race/CompetitiveNPC.h"
#include "race/NPC.h"
#include "race/NpcEnabler.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

namespace {
// A seed whose first draw keeps a competitive rider (the draw must be at most 0.75).
uint64_t SeedKeepingCompetitors() {
    // Tries seeds in turn and compares with the same constant the rider uses, so a changed share
    // needs no new seed here. The search has already used up the draw, so callers must seed again
    // with the result before adding the rider.
    for (uint64_t s = 1;; ++s) {
        Random::InitState(s);
        if (Random::Value() <= CompetitiveNPC::kShareOfCompetitors) return s;
    }
}
} // namespace

class Riders : public RaceScene {
protected:
    // Plain pointers into objects the world owns; npc is null when the prefab holds no NPC.
    struct Rider {
        GameObject* root;
        SplineFollower* follower;
        NPC* npc;
    };
    Rider Place(const char* prefab, SplinePath& path, float percent, float speed = 6) {
        GameObject* root = Instantiate(PrefabRef{prefab});
        // EXPECT because the ASSERT macros return nothing and cannot be used in a function with a
        // result.
        EXPECT_NE(root, nullptr);
        auto* follower = root->GetComponent<SplineFollower>();
        follower->spline.Reset(&path);
        follower->followSpeed = speed;
        // Comes after the path is set, since the percentage is a fraction of that path.
        follower->SetPercent(percent);
        return {root, follower, root->GetComponentInChildren<NPC>(true)};
    }
    Rider PlaceRider(SplinePath& path, float percent, float speed = 6) { return Place("Rider", path, percent, speed); }
};

TEST_F(Riders, TemplateRiderWaitsForTheStartThenRidesOnTheGround) {
    Ground();
    SplinePath& path = StraightPath(300);
    Rider r = PlaceRider(path, 0.1f);
    ASSERT_NE(r.npc, nullptr);
    EXPECT_EQ(r.npc->gameObject().layer(), 10); // "Alive Npc"
    EXPECT_GE(r.npc->skinCount(), 6u);
    ASSERT_TRUE(r.npc->cycleBody);
    EXPECT_TRUE(r.npc->cycleBody->isTrigger);
    EXPECT_FALSE(r.npc->deadBody->activeSelf());
    const Vector3 start = r.root->transform().position();
    Seconds(1);
    EXPECT_FALSE(r.follower->enabled());
    // Compared exactly: before the start event the rider may not drift at all.
    EXPECT_EQ(r.root->transform().position(), start);
    EventManager::DoFireStartLevel();
    Seconds(2);
    EXPECT_TRUE(r.follower->enabled());
    // Two seconds at 6 units a second make 12.
    EXPECT_NEAR(r.root->transform().position().z - start.z, 12, 0.5f);
    // Settled on the ground under its own gravity, kept under its follower.
    EXPECT_NEAR(r.npc->transform().position().y, 0, 0.1f);
    EXPECT_NEAR(r.npc->transform().localPosition().z, 0, 1e-3f);
}

struct GroundCase {
    // Used as the test's suffix, so it must be unique and made of letters, digits or underscores.
    const char* name;
    float bank; // degrees about the riding direction
    float gap;  // between the rider's ball and the ground at the start
};

class RiderOnGround : public Riders, public ::testing::WithParamInterface<GroundCase> {};

// Off its follower's hold a rider drops onto the ground, then is pressed along the ground's normal:
// it neither hangs in the air nor slides down a bank.
TEST_P(RiderOnGround, SettlesOntoTheGroundAndStaysWhereItTouched) {
    const GroundCase& k = GetParam();
    const Quaternion tilt = math::Euler(0, 0, k.bank);
    const Vector3 n = tilt * Vector3(0, 1, 0);
    const Vector3 ball(0, 0.35f, 30); // the rider's ball at a tenth of the path
    GameObject& ground = GameObject::Create("Ground");
    ground.SetTag("Ground");
    ground.SetLayer(kGround);
    // From the ball's centre down the normal: its radius 0.35, the gap, then half the ground's
    // thickness. For the flat case with gap 1 the centre is at 0.35 - 1.85 = -1.5 and the top at
    // -1, one unit under the ball's lowest point.
    ground.transform().SetPositionAndRotation(ball - n * (0.35f + k.gap + 0.5f), tilt);
    ground.AddComponent<BoxCollider>().size = {20, 1, 400};
    Rider r = PlaceRider(StraightPath(300), 0.1f);
    // Lets go of the follower before the first frame, so the whole drop is the rider's own.
    r.npc->canKeepOffset = false;
    const Vector3 start = r.npc->transform().position() + Vector3(0, 0.35f, 0);
    // The ground was placed for a ball at this point; if the prefab or the path put it elsewhere,
    // the gap would not be the one in the table.
    ASSERT_NEAR(glm::distance(start, ball), 0, 1e-4f);
    Seconds(2);
    const Vector3 moved = r.npc->transform().position() + Vector3(0, 0.35f, 0) - start;
    // The movement is split into a part along the normal and the rest. Falling through the gap
    // gives -gap along the normal; what remains is sliding, which a 40 degree bank would cause
    // under gravity alone.
    EXPECT_NEAR(glm::dot(moved, n), -k.gap, 0.03f);                // down onto the surface
    EXPECT_LT(glm::length(moved - n * glm::dot(moved, n)), 0.05f); // and not along it
}

INSTANTIATE_TEST_SUITE_P(Grounds, RiderOnGround,
                         ::testing::Values(GroundCase{"FlatAMetreBelow", 0, 1},
                                           GroundCase{"BankedFortyDegrees", 40, 0.005f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Riders, EachRiderAddedLeavesTheOtherBodiesFiltersAlone) {
    Ground();
    SplinePath& path = StraightPath(300);
    PlayerBox({0, 0.5f, 1});
    Frames(1);
    auto& physics = PhysicsWorld::Get();
    // Read after a frame with the ground and the player in place, so only the riders' refreshes
    // are counted.
    const long long before = physics.filterRefreshCount();
    for (int i = 0; i < 24; ++i) {
        PlaceRider(path, 0.05f + 0.03f * static_cast<float>(i));
        Frames(1);
    }
    // Every rider sets the same layer pairs as it wakes; that may not refresh every body again.
    EXPECT_LE(physics.filterRefreshCount() - before, physics.bodyCount());
}

TEST_F(Riders, PlayerKnocksARiderDownAndItsBicycleKnocksDownAnotherWithoutAHit) {
    Ground();
    SplinePath& path = StraightPath(300);
    Rider a = PlaceRider(path, 0.1f);
    Rider b = PlaceRider(path, 0.3f);
    Frames(2);
    GameObject& bike = PlayerBox(a.root->transform().position() + Vector3(0, 0.7f, -5));
    // The box starts five units behind and is moved onto the rider as a kinematic body, so the
    // contact comes from physics. At height 0.7 it spans 0.2 to 1.2 and clears the ground.
    bike.GetComponent<Rigidbody>()->MovePosition(a.root->transform().position() + Vector3(0, 0.7f, 0));
    Frames(3);
    EXPECT_EQ(npcHits, 1);
    EXPECT_FALSE(a.npc->gameObject().activeSelf());
    EXPECT_FALSE(a.follower->enabled());
    // The bicycle has left the rider's hierarchy, so it stays active although the rider's own
    // object is switched off.
    GameObject& fallen = a.npc->cycleBody->gameObject();
    EXPECT_EQ(fallen.tag(), "Npc");
    EXPECT_EQ(fallen.layer(), 9);
    EXPECT_FALSE(a.npc->cycleBody->isTrigger);
    EXPECT_EQ(fallen.transform().parent(), nullptr);
    EXPECT_TRUE(a.npc->deadBody->activeInHierarchy());
    // The ragdoll is now moved by physics instead of being held.
    for (auto& body : a.npc->ragdollBodies)
        EXPECT_FALSE(body->isKinematic);

    // The flying bicycle reaches the other rider.
    fallen.GetComponent<Rigidbody>()->SetPosition(b.npc->cycleBody->transform().position());
    Frames(3);
    EXPECT_FALSE(b.npc->gameObject().activeSelf());
    // Still one: a rider brought down by a bicycle does not raise the hit event the player's
    // knock-downs raise.
    EXPECT_EQ(npcHits, 1);

    // Ten real seconds later the fallen pieces are gone.
    Seconds(10.2);
    // 10.2 s is 612 frames, twelve more than ten seconds need. The pieces are switched off, not
    // destroyed, so they can still be read here.
    EXPECT_FALSE(fallen.activeSelf());
    EXPECT_FALSE(a.npc->deadBody->activeSelf());
}

TEST_F(Riders, BossIsUntouchedByThePlayer) {
    Ground();
    SplinePath& path = StraightPath(300);
    Rider boss = Place("BossRider", path, 0.1f);
    ASSERT_TRUE(boss.npc->isBoss);
    Frames(2);
    GameObject& bike = PlayerBox(boss.root->transform().position() + Vector3(0, 0.7f, -5));
    bike.GetComponent<Rigidbody>()->MovePosition(boss.root->transform().position() + Vector3(0, 0.7f, 0));
    // The same approach that brings an ordinary rider down, with two more frames for a contact to
    // show.
    Frames(5);
    EXPECT_EQ(npcHits, 0);
    EXPECT_TRUE(boss.npc->gameObject().activeSelf());
    EXPECT_TRUE(boss.npc->cycleBody->isTrigger);
    // The boss must still answer the start event after the contact.
    EventManager::DoFireStartLevel();
    Frames(1);
    EXPECT_TRUE(boss.follower->enabled());
}

TEST_F(Riders, BossRampsUpThenPressesOnOnlyWhileThePlayerLeads) {
    // Long enough that the boss does not reach the end: even at 20 units a second the twelve or so
    // seconds below cover about 240.
    SplinePath& path = StraightPath(3000);
    GameObject& player = GameObject::Create("Player");
    GameObject& go = GameObject::Create("Boss");
    auto& follower = go.AddComponent<SplineFollower>();
    follower.spline.Reset(&path);
    follower.followSpeed = 3;
    auto& boss = go.AddComponent<Boss>();
    // The player stays at the origin while the boss rides off, so the distance soon stops holding
    // the speed.
    boss.player.Reset(&player.transform());
    boss.maxSpeed = 20;
    boss.minSpeed = 8;
    boss.timeToReachMaxSpeed = 1;
    Frames(1);
    // There is no ranking here, so the player's place is raised by hand, and before the start so
    // that the boss knows it from the first frame.
    EventManager::DoFireToggleCurrentPosition(1);
    EventManager::DoFireStartLevel();
    Frames(2);
    // The ramp begins below the speed the follower was given.
    EXPECT_LT(follower.followSpeed, 3);
    Seconds(1.1);
    EXPECT_TRUE(boss.canStartBossLoop);
    EXPECT_NEAR(follower.followSpeed, 20, 0.5f);
    // With the player second the boss falls back to minSpeed, and with the player first it returns
    // to maxSpeed. Five seconds leave room for the gradual change.
    EventManager::DoFireToggleCurrentPosition(2);
    Seconds(5);
    EXPECT_NEAR(follower.followSpeed, 8, 0.5f);
    EventManager::DoFireToggleCurrentPosition(1);
    Seconds(5);
    EXPECT_NEAR(follower.followSpeed, 20, 0.5f);
    // Near the player the speed is left alone.
    player.transform().SetPosition(go.transform().position());
    // Second place would pull the speed from 20 towards 8, so an unchanged speed shows that
    // nearness comes first. One frame is enough, as any easing would already alter the value.
    EventManager::DoFireToggleCurrentPosition(2);
    const float before = follower.followSpeed;
    player.transform().SetPosition(go.transform().position() + Vector3(0, 0, 2));
    Frames(1);
    EXPECT_FLOAT_EQ(follower.followSpeed, before);
}

class Competitive : public Riders {
protected:
    // A competitive rider on a long path with the player at a given place, the speed control already on.
    void Build(float progress, const Vector3& playerOffset) {
        // Set before the rider is added, since with the feature off the component does not stay.
        RemoteConfig::enableCompetitiveNpcs = true;
        SplinePath& path = StraightPath(1000);
        playerBike = &GameObject::Create("Bike");
        GameObject& go = GameObject::Create("Rider");
        follower = &go.AddComponent<SplineFollower>();
        follower->spline.Reset(&path);
        follower->followSpeed = 10;
        follower->SetPercent(progress);
        // Seeded right before the component is added, so that its deciding draw is the first one
        // from this seed.
        Random::InitState(SeedKeepingCompetitors());
        npc = &go.AddComponent<CompetitiveNPC>();
        Frames(1);
        ASSERT_TRUE(npc->IsAlive());
        npc->player.Reset(&playerBike->transform());
        // Set after the first frame because the component takes its own limits from the follower's
        // speed. The speed then starts at 20, midway between 10 and 30, so a change either way can
        // be seen.
        npc->minSpeed = 10;
        npc->maxSpeed = 30;
        follower->followSpeed = 20;
        follower->SetEnabled(false); // hold it in place: only the speed is looked at
        playerBike->transform().SetPosition(go.transform().position() + playerOffset);
        // Set by hand to skip the wait that follows the level start.
        npc->canStartLoop = true;
    }
    // These three are filled by Build and null until then.
    GameObject* playerBike = nullptr;
    SplineFollower* follower = nullptr;
    CompetitiveNPC* npc = nullptr;
};

TEST_F(Competitive, RiderNearThePlayerKeepsItsSpeed) {
    // The distance is the root of 1 + 20.25, about 4.6, and half of the path is well short of the
    // final stretch.
    Build(0.5f, {1, 0, 4.5f});
    Seconds(1);
    EXPECT_FLOAT_EQ(follower->followSpeed, 20);
}

TEST_F(Competitive, RiderChasesAPlayerAheadAndWaitsForOneBehind) {
    Build(0.5f, {0, 0, 50});
    EXPECT_TRUE(npc->canStartLoop);
    Seconds(2);
    EXPECT_NEAR(follower->followSpeed, 30, 0.1f);
    EXPECT_TRUE(npc->isPlayerAhead);
    // From 50 ahead to 50 behind the rider, which is held in place, so only the side changes.
    playerBike->transform().SetPosition(playerBike->transform().position() - Vector3(0, 0, 100));
    Seconds(2);
    EXPECT_NEAR(follower->followSpeed, 10, 0.1f);
    EXPECT_FALSE(npc->isPlayerAhead);
}

TEST_F(Competitive, RiderEasesOffAtNinetyPercentWhateverThePlayerDoes) {
    // Two units is closer than in the test where the speed is kept, so the rule for the end of the
    // path must win over nearness.
    Build(0.9f, {0, 0, 2}); // even within reach of the player
    Seconds(2);
    EXPECT_NEAR(follower->followSpeed, 10, 0.1f);
}

// Builds its own rider, because Build switches the speed control on by hand.
TEST_F(Competitive, SpeedControlStartsOnlyAfterTheDelayFromTheLevelStart) {
    RemoteConfig::enableCompetitiveNpcs = true;
    SplinePath& path = StraightPath(1000);
    GameObject& go = GameObject::Create("Rider");
    auto& f = go.AddComponent<SplineFollower>();
    f.spline.Reset(&path);
    f.followSpeed = 8;
    Random::InitState(SeedKeepingCompetitors());
    auto& c = go.AddComponent<CompetitiveNPC>();
    Frames(1);
    ASSERT_TRUE(c.IsAlive());
    // The lower limit is the speed the follower had; the upper one lies between that and 30.
    EXPECT_FLOAT_EQ(c.minSpeed, 8);
    EXPECT_GE(c.maxSpeed, 8);
    EXPECT_LE(c.maxSpeed, 30);
    EventManager::DoFireStartLevel();
    // The two checks, at 2.9 and 3.1 seconds, hold the delay between them.
    Seconds(2.9);
    EXPECT_FALSE(c.canStartLoop);
    Seconds(0.2);
    EXPECT_TRUE(c.canStartLoop);
}

TEST_F(Competitive, FeatureOffLeavesEveryRiderOrdinary) {
    RemoteConfig::enableCompetitiveNpcs = false;
    // A single rider might be removed by its draw alone; eight make it plain that the switch does
    // it.
    for (int i = 0; i < 8; ++i)
        GameObject::Create("Rider").AddComponent<CompetitiveNPC>();
    Frames(1);
    std::vector<CompetitiveNPC*> left;
    world.FindObjectsOfType(left);
    EXPECT_TRUE(left.empty());
}

struct BoostCase {
    // Counted from zero: 0 is the first level and 4 the fifth.
    int levelNo;
    float factor;
};

class EarlyLevelBoost : public Riders, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(EarlyLevelBoost, RidersStartFasterOnTheFirstAndFifthLevel) {
    // Replaces the fixture's level 1 and must come before the NPC is added, which applies the
    // factor as it wakes; no frame is run before the check.
    GlobalPrefs::SetLevelNo(GetParam().levelNo);
    GameObject& go = GameObject::Create("Rider");
    auto& follower = go.AddComponent<SplineFollower>();
    follower.followSpeed = 6;
    GameObject& model = GameObject::Create("Model");
    // The follower sits on the parent, so the model is attached before its NPC looks for one. At
    // level 4 the speed goes from 6 to 9.
    model.transform().SetParent(&go.transform(), false);
    model.AddComponent<Rigidbody>();
    model.AddComponent<NPC>();
    EXPECT_FLOAT_EQ(follower.followSpeed, 6 * GetParam().factor);
}

// Levels 1, 3 and 5 are the neighbours of the boosted ones and must stay at the plain speed.
INSTANTIATE_TEST_SUITE_P(Levels, EarlyLevelBoost,
                         ::testing::Values(BoostCase{0, 1.5f}, BoostCase{1, 1}, BoostCase{3, 1}, BoostCase{4, 1.5f},
                                           BoostCase{5, 1}));
