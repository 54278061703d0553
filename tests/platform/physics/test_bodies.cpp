// Physics bodies: falling and resting, force modes, explosion fall-off, run-time bodies, removal, runs repeat.
#include <cmath>

#include "PhysicsScene.h"

using namespace physics_test;

namespace {

// Adds nothing to the fixture; it gives the tests here their own suite name.
class Bodies : public PhysicsScene {};

TEST_F(Bodies, DroppedSphereComesToRestOnABox) {
    Box("Ground", {0, 0, 0}, {4, 1, 4});
    // The ball's centre has 2 units to fall, which takes about 0.64 s; the rest of the three
    // seconds is for settling. It lands off the middle of the box, and x must still hold to a
    // millimetre-sized tolerance.
    Rigidbody& ball = Ball("Ball", {0.3f, 3, -0.2f});
    Seconds(3);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.02f); // box top 0.5 + radius 0.5
    EXPECT_NEAR(ball.transform().position().x, 0.3f, 1e-3f);
    EXPECT_LT(glm::length(ball.velocity()), 0.05f);
}

TEST_F(Bodies, FallFollowsGravityAndItsSettings) {
    Rigidbody& free = Ball("Free", {0, 100, 0});
    Rigidbody& floating = Ball("Floating", {5, 100, 0});
    floating.useGravity = false;
    // With 50 steps the expected fall is 9.81 × 0.0004 × 1275 = 5.003. The continuous formula
    // gives 4.905, which the tolerance below would reject, so this pins the integration order as
    // well as the gravity.
    Seconds(1);
    // Semi-implicit steps: after n steps of dt the body fell g·dt²·n(n+1)/2.
    EXPECT_NEAR(free.position().y, 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
    // The full 9.81 after one second also shows that a body made with default settings loses
    // nothing to drag.
    EXPECT_NEAR(free.velocity().y, -9.81f, 1e-3f);
    EXPECT_FLOAT_EQ(floating.position().y, 100);

    // Gravity and useGravity both change while the bodies are live, and the following steps must
    // pick them up. The falling body's velocity is cleared first, so that each body ends with just
    // the new pull: 2 per second along z and nothing left along y.
    Physics::SetGravity({0, 0, 2});
    free.SetVelocity(Vector3(0));
    floating.useGravity = true;
    Seconds(1);
    EXPECT_NEAR(free.velocity().z, 2, 1e-4f);
    EXPECT_NEAR(floating.velocity().z, 2, 1e-4f);
    EXPECT_NEAR(free.velocity().y, 0, 1e-4f);
}

// Reading the velocity twice tells the modes that wait for the next step from those that act
// within the call.
struct ForceCase {
    ForceMode mode;
    float immediate; // velocity right after the call
    float afterStep; // velocity after one 0.02 s step
};

TEST_F(Bodies, ForceModesScaleByMassAndTimeAsNamed) {
    // force (10, 0, 0) on a body of mass 2
    const ForceCase cases[] = {
        {ForceMode::Force, 0, 10 / 2.0f * 0.02f},
        {ForceMode::Acceleration, 0, 10 * 0.02f},
        {ForceMode::Impulse, 10 / 2.0f, 10 / 2.0f},
        {ForceMode::VelocityChange, 10, 10},
    };
    // For mass 2 the table comes to 0.1 for Force, 0.2 for Acceleration, 5 for Impulse and 10 for
    // VelocityChange. All bodies start at the same spot, so each is destroyed at once before the
    // next is made; a leftover one would overlap it and disturb its velocity.
    for (const auto& c : cases) {
        Rigidbody& rb = Ball("Body", {0, 0, 0});
        rb.mass = 2;
        rb.useGravity = false;
        rb.AddForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(rb.velocity().x, c.immediate, 1e-5f) << static_cast<int>(c.mode);
        Step();
        EXPECT_NEAR(rb.velocity().x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
        DestroyImmediate(rb.gameObject());
    }
}

TEST_F(Bodies, ForcesLeaveKinematicBodiesAlone) {
    Rigidbody& rb = Ball("Body", {0, 0, 0});
    // Gravity stays on, so the half second also checks that a kinematic body does not fall.
    rb.isKinematic = true;
    // VelocityChange would show at once on a dynamic body whatever its mass, so no push can hide
    // behind a large mass or a short step.
    rb.AddForce({0, 50, 0}, ForceMode::VelocityChange);
    rb.AddExplosionForce(10, {0, -1, 0}, 5, 0, ForceMode::VelocityChange);
    Seconds(0.5f);
    // Compared exactly, without a tolerance: the body must not have moved at all.
    EXPECT_EQ(rb.transform().position(), Vector3(0, 0, 0));
}

struct ExplosionCase {
    float distance;
    float expectedSpeed;
};

TEST_F(Bodies, ExplosionPushFallsOffToNothingAtTheRadius) {
    // Strength 10, radius 4, as an instant velocity change: mass plays no part.
    const ExplosionCase cases[] = {{0, 10}, {1, 7.5f}, {2, 5}, {3, 2.5f}, {4, 0}, {6, 0}};
    // The speed is 10 × (1 - distance / 4), held at zero from the radius outwards, so the body at
    // 6 is not pulled inwards. Distance counts to the body's centre: the ball at 3 gets 2.5,
    // whereas its nearest surface point at 2.5 would give 3.75.
    for (const auto& c : cases) {
        Rigidbody& rb = Ball("Body", {c.distance, 0, 0});
        // A mode that divided by mass would give 10 / 7 at the centre in place of 10.
        rb.mass = 7;
        rb.useGravity = false;
        rb.AddExplosionForce(10, {0, 0, 0}, 4, 0, ForceMode::VelocityChange);
        Vector3 v = rb.velocity();
        EXPECT_NEAR(glm::length(v), c.expectedSpeed, 1e-4f) << "at " << c.distance;
        // A direction can be checked just where there is a push and the body is off the centre.
        if (c.distance > 0 && c.expectedSpeed > 0) {
            EXPECT_NEAR(v.x, c.expectedSpeed, 1e-4f); // away from it
        }
        if (c.distance == 0) {
            EXPECT_NEAR(v.y, 10, 1e-4f); // at the very centre it goes up
        }
        DestroyImmediate(rb.gameObject());
    }
}

TEST_F(Bodies, ExplosionUpwardBiasAndMassScaledModes) {
    Rigidbody& lifted = Ball("Lifted", {2, 0, 0});
    lifted.useGravity = false;
    // The upward bias shifts the direction but not the fall-off. The distance stays 2, giving
    // strength 5, or about 3.54 on each axis; measured from the lowered point it would be 2.83,
    // giving 2.93.
    lifted.AddExplosionForce(10, {0, 0, 0}, 4, 2, ForceMode::VelocityChange);
    // Direction taken from two units below the centre: (2, 2, 0), strength 10 × (1 - 2/4).
    EXPECT_NEAR(lifted.velocity().x, 5 / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(lifted.velocity().y, 5 / std::sqrt(2.0f), 1e-4f);

    Rigidbody& heavy = Ball("Heavy", {0, 0, 3});
    heavy.useGravity = false;
    heavy.mass = 4;
    // The body is one unit from the centre along z, so the whole push goes that way: an impulse of
    // 10 on mass 4 gives 2.5.
    heavy.AddExplosionForce(10, {0, 0, 2}, 0, 0, ForceMode::Impulse); // radius 0: no fall-off
    EXPECT_NEAR(heavy.velocity().z, 10 / 4.0f, 1e-4f);
}

TEST_F(Bodies, TorqueModesAndRotationConstraints) {
    Rigidbody& spinner = Ball("Spinner", {0, 0, 0});
    spinner.useGravity = false;
    // Any angular drag would eat into the spin, and the angle after one second would fall short of
    // 90 degrees.
    spinner.angularDrag = 0;
    spinner.AddTorque({0, 90, 0}, ForceMode::VelocityChange); // degrees per second
    EXPECT_NEAR(spinner.angularVelocity().y, 90, 1e-3f);
    Seconds(1);
    // 50 steps of 0.02 s at 90 degrees per second make a quarter turn.
    EXPECT_NEAR(spinner.transform().eulerAngles().y, 90, 0.5f);

    Rigidbody& locked = Ball("Locked", {5, 0, 0});
    locked.useGravity = false;
    locked.constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX;
    Step();
    locked.AddTorque({0, 0, 30}, ForceMode::Impulse);
    // The push is equal on x and y, but x is frozen: x stays at 5 while y travels 5 × 0.5 = 2.5.
    locked.AddForce({5, 5, 0}, ForceMode::VelocityChange);
    Seconds(0.5f);
    EXPECT_NEAR(glm::length(locked.angularVelocity()), 0, 1e-5f);
    EXPECT_NEAR(locked.position().x, 5, 1e-5f);
    EXPECT_NEAR(locked.position().y, 2.5f, 1e-3f);
}

TEST_F(Bodies, DragSlowsByItsShareEachSecond) {
    Rigidbody& rb = Ball("Body", {0, 0, 0});
    rb.useGravity = false;
    rb.drag = 1;
    rb.SetVelocity({10, 0, 0});
    Seconds(1);
    // Each step keeps 1 - drag × 0.02 = 0.98 of the velocity, which leaves 3.64 after 50 steps.
    // Smooth exponential decay would leave 3.68 and miss the tolerance.
    EXPECT_NEAR(rb.velocity().x, 10 * std::pow(1 - 0.02f, 50.0f), 1e-3f);
}

// A kinematic body with only a trigger below it has no object of its own; its trigger still meets what
// passes, and the body gets one as soon as it is dynamic (a rider's knock-down).
TEST_F(Bodies, ShapelessKinematicBodyCostsNoObjectButKeepsItsTrigger) {
    GameObject& rider = GameObject::Create("Rider");
    rider.transform().SetPosition({0, 1, 0});
    auto& body = rider.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    GameObject& cycle = GameObject::Create("Cycle");
    cycle.transform().SetParent(&rider.transform(), false);
    auto& trigger = cycle.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    auto& log = cycle.AddComponent<ContactLog>();
    Step();
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 1); // the trigger alone
    Rigidbody& ball = Ball("Ball", {0, 1, 3});
    ball.useGravity = false;
    ball.SetVelocity({0, 0, -10});
    // At 10 units per second the ball goes from z 3 towards z -2, so it passes the rider at z 0
    // within this half second.
    Seconds(0.5f);
    EXPECT_NE(log.Joined().find("TriggerEnter:Ball"), std::string::npos) << log.Joined();
    // The cycle's collider becomes solid and so gives the body above it a shape; clearing
    // isKinematic then lets that body fall.
    trigger.isTrigger = false;
    body.isKinematic = false;
    body.useGravity = true;
    Step();
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 2); // the ball and the rider's own body
    // The count was already 2 with the separate trigger and the ball, so it is the fall that
    // proves the rider now has a body of its own.
    EXPECT_LT(body.position().y, 1.0f);            // falling now
}

TEST_F(Bodies, KinematicMovesPushDynamicBodies) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& pusher = Object("Pusher", {-3, 0.5f, 0});
    pusher.AddComponent<BoxCollider>();
    Rigidbody& k = pusher.AddComponent<Rigidbody>();
    k.isKinematic = true;
    Rigidbody& ball = Ball("Ball", {0, 0.5f, 0});
    // Lets the ball settle on the ground before the pusher sets off.
    Seconds(0.5f);
    for (int i = 0; i < 100; ++i) {
        // Each move starts from the pose reached by the step before, so 100 moves of 0.05 add up
        // to 5 and take the pusher from -3 to 2. One step follows each move, because MovePosition
        // sets the pose for the next step.
        k.MovePosition(k.position() + Vector3(0.05f, 0, 0));
        Step();
    }
    EXPECT_NEAR(pusher.transform().position().x, 2, 1e-4f); // the move reached the transform
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-5f);
    EXPECT_GT(ball.position().x, 2.4f); // pushed ahead of the box
}

TEST_F(Bodies, TransformMovesTeleportAndMovePositionSetsTheNextPose) {
    Rigidbody& rb = Ball("Body", {0, 0, 0});
    rb.useGravity = false;
    Step();
    // The body must be exactly there after the next step, with no speed gained from the jump.
    rb.transform().SetPosition({3, 4, 5});
    Step();
    EXPECT_NEAR(glm::distance(rb.position(), Vector3(3, 4, 5)), 0, 1e-5f);
    rb.SetVelocity({1, 0, 0});
    rb.MovePosition({10, 0, 0});
    Step();
    // The move sets the pose, the velocity still carries on from there.
    EXPECT_NEAR(rb.position().x, 10.02f, 1e-4f);
    // Unlike MovePosition, this shows on the transform without a step in between.
    rb.SetPosition({0, 1, 0});
    EXPECT_EQ(rb.transform().position(), Vector3(0, 1, 0));
}

TEST_F(Bodies, RigidbodyAddedAtRunTimeTakesOverTheColliders) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& bike = Object("Bike", {0, 3, 0});
    bike.AddComponent<BoxCollider>().size = {0.4f, 1, 1.6f};
    GameObject& wheel = Object("Wheel", {0, 2.5f, 1});
    // The wheel is a child of the bike with a collider of its own, and it has no body to attach to
    // until the bike gets one.
    wheel.transform().SetParent(&bike.transform());
    auto& wheelCollider = wheel.AddComponent<SphereCollider>();
    wheelCollider.radius = 0.3f;
    Seconds(0.5f);
    EXPECT_EQ(bike.transform().position(), Vector3(0, 3, 0)); // static so far
    EXPECT_EQ(wheelCollider.attachedRigidbody(), nullptr);

    // As a knocked-down rider's bicycle gets its body, then a push at once.
    Rigidbody& rb = bike.AddComponent<Rigidbody>();
    rb.mass = 30;
    // The centre lies one unit behind the bike and the radius is 2, so the speed is 10 × (1 - 1/2)
    // = 5 along z. It is read before any step has run: a body added this moment must already
    // accept pushes.
    rb.AddExplosionForce(10, bike.transform().position() - Vector3(0, 0, 1), 2, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.velocity().z, 5, 1e-4f);
    // The child's collider must report the new body at once, also without a step.
    EXPECT_EQ(wheelCollider.attachedRigidbody(), &rb);
    Seconds(3);
    // It fell onto the ground with both colliders: the wheel (lower) touches first.
    EXPECT_LT(bike.transform().position().y, 1.5f);
    EXPECT_GT(bike.transform().position().y, 0.1f);
    EXPECT_GT(bike.transform().position().z, 1);
}

TEST_F(Bodies, DisabledDestroyedAndUnloadedBodiesLeaveNoneBehind) {
    EXPECT_EQ(physics().bodyCount(), 0);
    BoxCollider& wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
    Rigidbody& ball = Ball("Ball", {0, 5, 0});
    Step();
    // The wall counts too, although it has a collider and no Rigidbody.
    EXPECT_EQ(physics().bodyCount(), 2);
    wall.SetEnabled(false);
    Step();
    EXPECT_EQ(physics().bodyCount(), 1);
    wall.SetEnabled(true);
    ball.gameObject().SetActive(false);
    Step();
    EXPECT_EQ(physics().bodyCount(), 1);
    Destroy(wall.gameObject());
    // Disabling, deactivating and destroying are each followed by a step before the count is read.
    // The ball is still inactive here, so with the wall gone nothing is left.
    Step();
    EXPECT_EQ(physics().bodyCount(), 0);
    ball.gameObject().SetActive(true);
    Step();
    EXPECT_EQ(physics().bodyCount(), 1);

    Scene* level = world.scenes().CreateScene("Level");
    for (int i = 0; i < 5; ++i) {
        GameObject& go = GameObject::Create("Piece", level);
        go.AddComponent<BoxCollider>();
        // Pieces 1 and 3 get a body between their two colliders, so one collider is there before
        // the body and one comes after it. The other pieces stay static.
        if (i % 2) go.AddComponent<Rigidbody>();
        auto& mesh = go.AddComponent<MeshCollider>();
        mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    }
    Step();
    EXPECT_GT(physics().bodyCount(), 1);
    world.scenes().UnloadScene(level);
    Step();
    // The ball alone remains. The collider count is checked as well, so that no collider record
    // outlives the unloaded scene.
    EXPECT_EQ(physics().bodyCount(), 1);
    EXPECT_EQ(physics().colliderCount(), 1);
}

TEST_F(Bodies, InterpolationShowsPosesBetweenSteps) {
    Rigidbody& rb = Ball("Body", {0, 0, 0});
    rb.useGravity = false;
    rb.interpolation = RigidbodyInterpolation::Interpolate;
    rb.SetVelocity({1, 0, 0});
    world.Frame(0.02); // one step: body at 0.02
    world.Frame(0.01); // no step; half-way between the last two poses
    // The Rigidbody reports the simulated pose and the transform the displayed one, here 0 + 0.5 ×
    // 0.02 = 0.01.
    EXPECT_NEAR(rb.position().x, 0.02f, 1e-5f);
    EXPECT_NEAR(rb.transform().position().x, 0.01f, 1e-5f);
    world.Frame(0.01); // a step: 0.04, shown from the start of the frame's remainder
    EXPECT_NEAR(rb.position().x, 0.04f, 1e-5f);
    EXPECT_NEAR(rb.transform().position().x, 0.02f, 1e-5f);
    // With no time left over after the step, the transform shows the pose before it, so it trails
    // the body by one full step: 0.04 against 0.06.
    world.Frame(0.02);
    EXPECT_NEAR(rb.position().x, 0.06f, 1e-5f);
    EXPECT_NEAR(rb.transform().position().x, 0.04f, 1e-5f);
}

// A small pile tumbling onto a slope; every run must end in the same bits.
std::vector<Vector3> RunPile() {
    // Each run has a World of its own, so the second run starts from the same state as the first.
    World world;
    auto& ground = GameObject::Create("Ground");
    ground.transform().SetRotation(math::Euler(12, 0, 5));
    ground.AddComponent<BoxCollider>().size = {20, 1, 20};
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        auto& go = GameObject::Create("B" + std::to_string(i));
        // Body 5, for example, starts at (0.7, 6.5, 0.3). The x pattern repeats every 3 bodies and
        // the z pattern every 4, so no two of the 12 share both. Heights differ by 0.9, which
        // makes them land one after another and hit those already down.
        go.transform().SetPosition({(i % 3) * 0.7f - 0.7f, 2 + i * 0.9f, (i % 4) * 0.3f});
        go.transform().SetRotation(math::Euler(i * 13.0f, i * 7.0f, 0));
        if (i % 3 == 0)
            go.AddComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
        else if (i % 3 == 1)
            go.AddComponent<SphereCollider>().radius = 0.35f;
        else
            go.AddComponent<CapsuleCollider>().height = 1.2f;
        bodies.push_back(&go.AddComponent<Rigidbody>());
    }
    for (int i = 0; i < 200; ++i)
        world.Frame(0.02);
    // The positions are copied out because the world, and the bodies with it, ends when the
    // function returns.
    std::vector<Vector3> out;
    for (auto* b : bodies)
        out.push_back(b->transform().position());
    return out;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameRun) {
    auto a = RunPile();
    auto b = RunPile();
    // Stops the test on a mismatch, since the loop indexes both lists by the size of the first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact comparison for each axis: a difference in the last bit is a failure, and the
        // message shows which axis drifted.
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].z, b[i].z);
    }
}

} // namespace
