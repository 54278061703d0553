// Walls, obstacles, boundaries, the crash into the ragdoll, the stop after the finish and the cameras of each phase.
#include "RiderScene.h"
#include "platform/camera/CameraOffset.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/tween/TweenAnimation.h"
#include "rider/Boundary.h"

using namespace engine;

namespace {

// Rides a bicycle into walls, obstacles, boundaries and the finish line, then checks the contact
// state, speed, cameras and hub events that follow. Each test starts with a main camera and a flat
// track whose top lies at y = 0. Most take their bicycle from Riding, which steps frames until it
// has touched down. A test then places a box or fires an event, steps frames so that the
// controller can react, and reads its getters or looks up the recorded events by name with Count
// and TimeOf.
class BicycleCrash : public RiderScene {
protected:
    void SetUp() override {
        RiderScene::SetUp();
        rider_test::AddMainCamera();
        Ground({0, -0.5f, 100}, {40, 1, 400});
    }
    Bike Riding() {
        Bike bike = MakeBike({0, 0.5f, 0});
        Frames(1);
        // An ASSERT macro cannot stand in a function that returns a value, so a failed touchdown
        // is recorded here and the test still goes on with the bicycle.
        EXPECT_TRUE(RunUntil([&] { return bike.controller->isGrounded(); }, 2));
        return bike;
    }
    GameObject& Wall(const Vector3& at, const Vector3& size) {
        return Box("Wall", at, size, "Wall", rider_test::kWall);
    }
    GameObject& Obstacle(const Vector3& at) { return Box("Rock", at, {2, 2, 1}, "Obstacle", rider_test::kObstacle); }
    // Gives the real time of the first event with this name, or -1 if there is none, so check
    // Count before using the result in a difference.
    double TimeOf(const std::string& what) const {
        for (auto& e : hub)
            if (e.what == what) return e.realTime;
        return -1;
    }
};

TEST_F(BicycleCrash, WallHoldsMinSpeedLiftsTheBikeAndTurnsItAwayForASecond) {
    Bike bike = Riding();
    BicycleController& c = *bike.controller;
    c.SetCurrentSpeed(0);
    // The wall is 0.6 wide around x = 0.75, which puts its near face at x = 0.45. It runs from z =
    // -5 to 15, so the bicycle at z = 0 is beside it from the first frame.
    GameObject& wall = Wall({0.75f, 1, 5}, {0.6f, 4, 20}); // near face 0.05 inside the probe sphere
    Frames(3);
    ASSERT_TRUE(c.isInCollision());
    EXPECT_FALSE(c.isInCollisionWithObstacle());
    EXPECT_NEAR(c.collisionMoveDir().x, -1, 1e-3f); // the wall's normal
    EXPECT_EQ(c.collisionObj(), &wall);
    float y0 = bike.rb->position().y;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        EXPECT_LE(c.currentSpeed(), c.settings.minSpeed + 1e-5f); // held finger, yet no faster than minSpeed
    }
    EXPECT_GT(bike.rb->position().y - y0, 0.5f);           // each move is lifted by 0.1
    EXPECT_LT(bike.root->transform().forward().x, -0.01f); // turning away from the wall

    // Coasting against the wall caps at minSpeed at once.
    c.SetCurrentSpeed(10);
    // The finger counts as held from the start, so it has to be lifted before the coasting cap can
    // apply.
    EventManager::DoFirePointerUp();
    Frames(1);
    EXPECT_FLOAT_EQ(c.currentSpeed(), c.settings.minSpeed);

    // Gone: the contact lasts a second from its last registration.
    wall.transform().SetPosition({100, 1, 5});
    // The frame of the last registration is not known here, so the time left is read from the
    // controller's own clock. The two checks then fall 0.05 s before and 0.05 s after the expected
    // end.
    float left = c.currentCollisionCooldown() - c.timePassedSinceLastCollision();
    Seconds(left - 0.05);
    EXPECT_TRUE(c.isInCollision());
    Seconds(0.1);
    EXPECT_FALSE(c.isInCollision());
    EXPECT_FALSE(c.collisionObj());
}

struct ObstacleCase {
    const char* name;
    bool canKeepAlive;
};

class ObstacleHit : public BicycleCrash, public ::testing::WithParamInterface<ObstacleCase> {};

// Both outcomes share one ride: the wait ends on either of them, and the setting decides which
// checks follow.
TEST_P(ObstacleHit, KillsUnlessKeptAliveThenDeflects) {
    Bike bike = Riding();
    BicycleController& c = *bike.controller;
    c.settings.canKeepAlive = GetParam().canKeepAlive;
    // The rock is 2 wide and 1 deep, so it covers x = -0.4 to 1.6 with its front face at z = 5.5.
    // A bicycle riding straight along x = 0 must meet it.
    Obstacle({0.6f, 1, 6});
    ASSERT_TRUE(RunUntil([&] { return c.isDead() || c.isInCollisionWithObstacle(); }, 5));
    if (!c.settings.canKeepAlive) {
        EXPECT_TRUE(c.isDead());
        EXPECT_FALSE(bike.root->activeSelf());
        EXPECT_EQ(Count("dead:3"), 1);
        // Death has switched the root off, so the deflection checks below have no riding bicycle
        // to look at.
        return;
    }
    EXPECT_FALSE(c.isDead());
    EXPECT_FALSE(c.isInCollision()); // no wall: no speed penalty
    Vector3 d = c.moveDir(), n = c.collisionHit().normal;
    // Mirrors the travel direction about the contact normal. With d = (0, 0, 1) and n = (0, 0, -1)
    // the dot product is -1, and the result is (0, 0, -1), straight back. The limit of 0.99 below
    // lets the controller's direction differ by about 8 degrees.
    Vector3 reflected = glm::normalize(d - 2 * glm::dot(d, n) * n);
    EXPECT_GT(glm::dot(c.collisionMoveDir(), reflected), 0.99f);
    float speed = c.currentSpeed();
    Frames(5);
    // The finger is still held, so the speed must go on rising, where a wall contact would have
    // held it at minSpeed.
    EXPECT_GT(c.currentSpeed(), speed);
    // Once clear of it, the obstacle contact ends a third of a second after its last registration.
    world.Find("Rock")->transform().SetPosition({100, 1, 0});
    // Dividing by three turns what is left on the shared collision clock into the shorter obstacle
    // time: with a cooldown of 1 and 0.4 passed, 0.6 / 3 leaves 0.2 s. The checks lie 0.04 s on
    // either side of that end.
    float left = (c.currentCollisionCooldown() - c.timePassedSinceLastCollision()) / 3;
    Seconds(left - 0.04);
    EXPECT_TRUE(c.isInCollisionWithObstacle());
    Seconds(0.08);
    EXPECT_FALSE(c.isInCollisionWithObstacle());
}

INSTANTIATE_TEST_SUITE_P(KeepAlive, ObstacleHit,
                         ::testing::Values(ObstacleCase{"Fatal", false}, ObstacleCase{"Deflects", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tag also decides the expected answer: isInCollisionWithObstacle must be true for "Obstacle"
// and false for "Wall".
struct SecondContactCase {
    const char* name;
    const char* tag;
    int layer;
};

class SecondContact : public BicycleCrash, public ::testing::WithParamInterface<SecondContactCase> {};

// The cooldown holds off only the object already registered: a different one met during it counts at once.
TEST_P(SecondContact, ADifferentWallOrObstacleWithinTheCooldownRegistersAtOnce) {
    const SecondContactCase& k = GetParam();
    Bike bike = Riding();
    BicycleController& c = *bike.controller;
    c.SetCurrentSpeed(0);
    // Without this the obstacle case would kill the rider and leave no second contact to inspect.
    c.settings.canKeepAlive = true;
    GameObject& first = Wall({0.75f, 1, 5}, {0.6f, 4, 20});
    Frames(3);
    ASSERT_EQ(c.collisionObj(), &first);
    first.transform().SetPosition({100, 1, 5}); // left behind a tenth of a second into its cooldown
    // The second box mirrors the first, with its near face at x = -0.45, so it is in reach as soon
    // as it exists.
    Box("Second", {-0.75f, 1, 5}, {0.6f, 4, 20}, k.tag, k.layer);
    Frames(3);
    // The fallback word makes a missing contact show up as a readable mismatch instead of a null
    // dereference.
    EXPECT_EQ(c.collisionObj() ? c.collisionObj()->name() : "nothing", "Second");
    EXPECT_EQ(c.collisionHit().collider ? c.collisionHit().collider->gameObject().name() : "nothing", "Second");
    EXPECT_EQ(c.isInCollisionWithObstacle(), std::string(k.tag) == "Obstacle");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SecondContact,
                         ::testing::Values(SecondContactCase{"Wall", "Wall", rider_test::kWall},
                                           SecondContactCase{"Obstacle", "Obstacle", rider_test::kObstacle}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start sets the ride's cameras and rider itself rather than trusting the scene: a tree saved after a
// finish or a crash has the rig showing and the first-person camera off.
TEST_F(BicycleCrash, StartShowsTheFirstPersonViewAndTheSeatedRiderWhateverTheSceneLeft) {
    Bike bike = MakeBike({0, 0.5f, 0});
    // All four states are set wrong before the first frame, because the controller's start runs in
    // that frame and has to put each of them right.
    bike.camera->gameObject().SetActive(false);
    bike.rotatingCam->SetActive(true);
    bike.fullBody->SetActive(true);
    bike.aliveBody->SetActive(false);
    Frames(1);
    EXPECT_EQ(rider_test::DrawingCameras(), std::vector<std::string>{"FirstPersonCam"});
    EXPECT_FALSE(bike.rotatingCam->activeSelf());
    EXPECT_FALSE(bike.fullBody->activeSelf());
    EXPECT_TRUE(bike.aliveBody->activeSelf());
    EXPECT_TRUE(bike.controller->isDown());
}

TEST_F(BicycleCrash, CrashHandsOverToTheRagdollAndTheDeathCamera) {
    Bike bike = Riding();
    Seconds(0.5);
    // Both positions are taken before Die, which moves the camera rig and detaches it from the
    // bicycle.
    Vector3 at = bike.root->transform().position();
    Vector3 camBefore = bike.rotatingCam->transform().position();
    bike.controller->Die();
    EXPECT_FALSE(bike.root->activeSelf());
    EXPECT_EQ(rider_test::DrawingCameras(), std::vector<std::string>{"Main Camera"});
    EXPECT_FALSE(bike.aliveBody->activeSelf());
    EXPECT_TRUE(bike.rotatingCam->activeInHierarchy());
    // The rig and the dead body must leave the bicycle's hierarchy, since a child of the inactive
    // root could not be active itself.
    EXPECT_EQ(bike.rotatingCam->transform().parent(), nullptr);
    EXPECT_NEAR(bike.rotatingCam->transform().position().y - camBefore.y, 1, 1e-4f);
    EXPECT_EQ(bike.rotatingCam->GetComponent<VirtualCamera>()->lookAt.Get(), bike.body);
    ASSERT_TRUE(bike.deadBody->activeInHierarchy());
    EXPECT_EQ(bike.deadBody->transform().parent(), nullptr);
    ASSERT_EQ(bike.controller->settings.ragdollBodies.size(), 2u);
    // The bodies need physics steps before they show a velocity. The bicycle was riding towards
    // +z, so a throw backwards has a negative z.
    Frames(2);
    for (auto& part : bike.controller->settings.ragdollBodies) {
        EXPECT_FALSE(part->isKinematic);
        EXPECT_LT(part->velocity().z, -1); // thrown back from the point ahead of it
    }
    EXPECT_TRUE(bike.controller->settings.bodyChild->enabled());
    EXPECT_LT(glm::distance(bike.controller->settings.bodyChild->transform().position(), at + Vector3(0, 1, 0)), 1.0f);
}

TEST_F(BicycleCrash, DyingTwiceRunsOnceAndFailsHalfASecondLaterInRealTimeEvenWhenPaused) {
    Bike bike = Riding();
    // With scaled time stopped, only a delay counted in real time can still run out.
    Time::SetTimeScale(0);
    // The boundary event already kills the rider, so the direct Die that follows is the repeated
    // call and must add no second "dead:3".
    EventManager::DoFireBoundaryHit(); // boundary and obstacle in the same frame
    bike.controller->Die();
    double diedAt = Time::unscaledTime();
    EXPECT_EQ(Count("dead:3"), 1);
    Seconds(0.45);
    EXPECT_EQ(Count("failed"), 0);
    Seconds(0.1);
    ASSERT_EQ(Count("failed"), 1);
    // The delay can only end on a frame, so the event may come up to one frame after the half
    // second.
    EXPECT_NEAR(TimeOf("failed") - diedAt, 0.5, kFrame + 1e-6);
    Time::SetTimeScale(1);
    // Scaled time runs again for a second, which would bring out a second failure still waiting on
    // that clock.
    Seconds(1);
    EXPECT_EQ(Count("failed"), 1);
}

struct BoundaryCase {
    const char* name;
    bool finished;
    // Name of the hub event that must have been recorded exactly once when the boundary is hit.
    const char* outcome;
};

class BoundaryHit : public BicycleCrash, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(BoundaryHit, KillsBeforeTheFinishAndStopsAtOnceAfterIt) {
    const BoundaryCase& k = GetParam();
    Bike bike = Riding();
    bike.rb->SetPosition({0, 12, 0}); // in the air, so the stop cannot wait for the ground
    if (k.finished) EventManager::ReachFinishLine();
    // The trigger spans y = 5.5 to 6.5. Falling from 12, the bicycle meets it well above the track
    // at 0, which is why isGrounded must still be false at the end.
    Trigger("Below", {0, 6, 10}, {40, 1, 60}).AddComponent<Boundary>();
    ASSERT_TRUE(RunUntil([&] { return Count("boundary") > 0; }, 3));
    EXPECT_EQ(Count(k.outcome), 1);
    EXPECT_EQ(bike.controller->isDead(), !k.finished);
    EXPECT_EQ(bike.controller->hasBikeStopped(), k.finished);
    EXPECT_FALSE(bike.controller->isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Finish, BoundaryHit,
                         ::testing::Values(BoundaryCase{"BeforeFinish", false, "dead:3"},
                                           BoundaryCase{"AfterFinish", true, "complete:true"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FinishCase {
    const char* name;
    bool nextIsBoss;
    const char* complete;
};

class FinishStop : public BicycleCrash, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishStop, StopsASecondAndAHalfAfterGroundedPastTheLineAndCompletesWithTheNegatedBossAnswer) {
    const FinishCase& k = GetParam();
    bossAnswer = k.nextIsBoss;
    Bike bike = Riding();
    BicycleController& c = *bike.controller;
    auto& end = bike.rotatingCam->AddComponent<TweenAnimation>();
    end.id = "End";
    // With autoPlay off, the IsPlaying check near the end can pass only if the stop itself started
    // the animation.
    end.autoPlay = false;
    end.endValue = {0, 3, -6};
    c.settings.cameras.camFinishAnim.Reset(&end);
    Seconds(1);
    using Names = std::vector<std::string>;
    EXPECT_EQ(rider_test::DrawingCameras(), Names{"FirstPersonCam"});
    EventManager::ReachFinishLine();
    Frames(1);
    EXPECT_TRUE(c.shouldStopBike());
    // Coasting is held at minSpeed from below, so the bicycle could not come to rest unless the
    // finish lowered it to 0.
    EXPECT_FLOAT_EQ(c.settings.minSpeed, 0);
    float speed = c.currentSpeed();
    // One frame plus 1.4 s is still short of the 1.5 s delay, and the further 0.15 s below goes
    // just past it.
    Seconds(1.4);
    EXPECT_FALSE(c.hasBikeStopped());
    EXPECT_LT(c.currentSpeed(), speed);
    Seconds(0.15);
    ASSERT_TRUE(c.hasBikeStopped());
    EXPECT_EQ(Events().back(), k.complete);
    EXPECT_EQ(Count("boss?"), 1);
    EXPECT_NEAR(bike.root->transform().localEulerAngles().x, 5.7f, 0.01f);
    EXPECT_FALSE(world.Find("FirstPersonCam"));
    EXPECT_EQ(rider_test::DrawingCameras(), Names{"Main Camera"}); // the brain takes over the screen
    EXPECT_TRUE(bike.rotatingCam->activeSelf());
    auto* offset = bike.rotatingCam->GetComponent<CameraOffset>();
    EXPECT_TRUE(offset->enabled());
    EXPECT_EQ(offset->offset, Vector3(0, 0, -3.5f));
    EXPECT_FLOAT_EQ(bike.rotatingCam->GetComponent<VirtualCamera>()->lens.fieldOfView, 60);
    EXPECT_TRUE(bike.fullBody->activeSelf());
    EXPECT_FALSE(bike.aliveBody->activeSelf());
    EXPECT_TRUE(end.IsPlaying());
    Seconds(3); // one stop only
    EXPECT_EQ(Count(k.complete), 1);
    EXPECT_NEAR(c.currentSpeed(), 0, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Boss, FinishStop,
                         ::testing::Values(FinishCase{"NextIsNormal", false, "complete:true"},
                                           FinishCase{"NextIsBoss", true, "complete:false"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BicycleCrash, RoughGroundShakesHarderForItsCooldownThenEases) {
    Bike bike = Riding();
    // The strip reaches from z = 2.5 to 3.5, ahead of the bicycle's start at z = 0, so the shake
    // begins while riding and not at spawn.
    Trigger("Rocks", {0, 0.5f, 3}, {4, 2, 1}, "RockShake");
    ASSERT_TRUE(RunUntil([&] { return bike.controller->canStartRockShake(); }, 3));
    // One more frame gives the shake time to pick up the raised flag.
    Frames(1);
    EXPECT_TRUE(bike.shake->canShake);
    EXPECT_FLOAT_EQ(bike.shake->shakeIntensity, 0.35f);
    Seconds(1.05);
    EXPECT_FALSE(bike.controller->canStartRockShake());
    EXPECT_FLOAT_EQ(bike.shake->shakeIntensity, 0.2f);
}

} // namespace
