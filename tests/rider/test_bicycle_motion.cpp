// Bicycle motion: speed while held and coasting, slopes, steering pose, field of view, ramp kick, landings, stunt
// trigger.
#include <cmath>

#include "RiderScene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;
using rider_test::FieldOfView;

namespace {

// Steps a bicycle over flat, sloped and ramp ground and compares its speed, steering pose,
// heading, field of view and exit velocity with values worked out by hand. The tests lay ground,
// build the bicycle and run one frame so that the controller starts, then fire finger events
// through EventManager, step again and read the getters. The finger counts as held from that first
// frame, so a coasting test has to lift it first. Start also takes maxSpeed from the tuning
// record, so a test that changes it does so afterwards.
class BicycleMotion : public RiderScene {};

TEST_F(BicycleMotion, HeldSpeedApproachesMaxSpeedAndLiftCapsItAtSixTenths) {
    Ground({0, -0.5f, 200}, {20, 1, 500});
    Bike bike = MakeBike({0, 0.55f, 0});
    Frames(1);
    BicycleController& c = *bike.controller;
    EXPECT_FLOAT_EQ(c.settings.maxSpeed, 27); // from the tuning record
    EXPECT_FLOAT_EQ(c.settings.acceleration, 0.5f);
    EXPECT_FLOAT_EQ(c.settings.sprintThreshold, 0.7f * 27);
    EXPECT_TRUE(c.isDown()); // the first touch counts as held

    float last = c.currentSpeed();
    // The loop folds its checks into one flag, so a fault is reported once and not for up to 600
    // frames.
    bool rising = true;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        rising = rising && c.currentSpeed() >= last && c.currentSpeed() <= c.settings.maxSpeed;
        last = c.currentSpeed();
    }
    EXPECT_TRUE(rising);
    EXPECT_GT(c.currentSpeed(), 26.5f);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_TRUE(bike.sprintVfx->activeSelf());

    EventManager::DoFirePointerUp();
    Frames(1);
    // The cap is 0.6 × 27 = 16.2, below the sprint threshold of 0.7 × 27 = 18.9, so the sprint
    // effect has to go off in the same frame.
    EXPECT_FLOAT_EQ(c.currentSpeed(), 0.6f * 27);
    EXPECT_FALSE(bike.sprintVfx->activeSelf());
}

TEST_F(BicycleMotion, CoastingFromRestStartsAtMinSpeed) {
    Ground({0, -0.5f, 50}, {20, 1, 200});
    Bike bike = MakeBike({0, 0.55f, 0});
    Frames(1);
    EventManager::DoFirePointerUp();
    Frames(2);
    // No speed is set by the test, so this value can only come from the lower limit that coasting
    // applies.
    EXPECT_FLOAT_EQ(bike.controller->currentSpeed(), bike.controller->settings.minSpeed);
}

// A 30° slope gives moveDir.y = ∓0.5: downhill adds 0.5 × acceleration / 3 per frame up to the cap,
// uphill removes 0.5 / inclineDeceleration per frame down to minSpeed.
struct SlopeCase {
    const char* name;
    float pitch;      // bicycle and slope, degrees about x (positive: nose down)
    float startSpeed; // set once grounded
    float perFrame;   // expected change of one coasting frame
};

class CoastingSlope : public RiderScene, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(CoastingSlope, ChangesSpeedOncePerFrameByTheSlope) {
    const SlopeCase& k = GetParam();
    Quaternion tilt = math::Euler(k.pitch, 0, 0);
    // Points into the slope, at right angles to its surface, so that ground and bicycle can be
    // placed by their distance from that surface.
    Vector3 down = tilt * Vector3(0, -1, 0);
    Vector3 along = tilt * math::kForward;
    Vector3 surface = along * 40.0f;
    // The slab is 1 thick, so moving its centre half a unit inwards puts the top face exactly
    // through the surface point. The bicycle starts 0.52 outside the same point, halfway along the
    // 200 units of slope.
    Ground(surface + down * 0.5f, {20, 1, 200}, {k.pitch, 0, 0});
    Bike bike = MakeBike(surface - down * 0.52f, {k.pitch, 0, 0});
    BicycleController& c = *bike.controller;
    Frames(1);
    EventManager::DoFirePointerUp();
    ASSERT_TRUE(RunUntil([&] { return c.isGrounded(); }, 2));
    Frames(2);
    // At a pitch of 30 the heading's y is -sin 30° = -0.5, and at -30 it is 0.5. The expected
    // changes per frame rest on this value.
    EXPECT_NEAR(c.moveDir().y, -std::sin(k.pitch * math::kDeg2Rad), 1e-3f);

    c.SetCurrentSpeed(k.startSpeed);
    Frames(1);
    EXPECT_NEAR(c.currentSpeed() - k.startSpeed, k.perFrame, 1e-3f);
    float before = c.currentSpeed();
    // A second frame in a row must change the speed by the same amount. Physics steps of 0.02 s
    // are longer than a frame of 1/60 s, so a change made per step would miss some frames.
    Frames(1);
    EXPECT_NEAR(c.currentSpeed() - before, k.perFrame, 1e-3f);
    Seconds(5);
    // Downhill gains about 0.083 a frame, so 5 to 16.2 takes about 135 frames, and uphill loses
    // 0.1 a frame. The 300 frames run here are enough for both to reach their limit and stay
    // there.
    EXPECT_FLOAT_EQ(c.currentSpeed(), k.perFrame > 0 ? 0.6f * c.settings.maxSpeed : c.settings.minSpeed);
}

INSTANTIATE_TEST_SUITE_P(Slopes, CoastingSlope,
                         ::testing::Values(SlopeCase{"Downhill", 30, 5, 0.5f * 0.5f / 3},
                                           SlopeCase{"Uphill", -30, 5, -0.5f / 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BicycleMotion, SteeringPoseIsHalfwayAtHalfDeflectionAndEasesBackAfterRelease) {
    Ground({0, -0.5f, 50}, {20, 1, 200});
    Bike bike = MakeBike({0, 0.55f, 0});
    BicycleController& c = *bike.controller;
    // Body and handle get different poses for left and right, so a mixed-up side or part cannot
    // pass.
    c.settings.steerBodyRightLocalPos = {0.4f, 0.7f, -0.2f};
    c.settings.steerBodyRightLocalRot = math::Euler(0, 0, -30);
    c.settings.steerBodyLeftLocalPos = {-0.4f, 0.7f, -0.2f};
    c.settings.steerBodyLeftLocalRot = math::Euler(0, 0, 30);
    c.settings.steerHandleRightLocalPos = {0.1f, 0.6f, 0.6f};
    c.settings.steerHandleRightLocalRot = math::Euler(0, 40, 0);
    c.settings.steerHandleLeftLocalPos = {-0.1f, 0.6f, 0.6f};
    c.settings.steerHandleLeftLocalRot = math::Euler(0, -40, 0);
    Frames(1);
    // The rest poses are read after the first frame, once the controller has stored them.
    Vector3 bodyRest = c.bodyOgLocalPos(), handleRest = c.handleOgLocalPos();

    EventManager::DoFirePointerDown();
    EventManager::DoFirePointerDrag({0.5f, 0.3f});
    Frames(1);
    // Only the horizontal part of the drag counts as deflection; the 0.3 is there to show that the
    // vertical part does not leak in.
    EXPECT_FLOAT_EQ(c.deltaX(), 0.5f);
    EXPECT_NEAR(glm::distance(bike.body->localPosition(), (bodyRest + c.settings.steerBodyRightLocalPos) * 0.5f), 0,
                1e-5f);
    EXPECT_NEAR(glm::distance(bike.handle->localPosition(), (handleRest + c.settings.steerHandleRightLocalPos) * 0.5f),
                0, 1e-5f);
    EXPECT_NEAR(math::Angle(bike.body->localRotation(), math::Euler(0, 0, -15)), 0, 0.01f);
    EXPECT_NEAR(math::Angle(bike.handle->localRotation(), math::Euler(0, 20, 0)), 0, 0.01f);

    // A drag sets the deflection and does not add to it: after 0.5, a sum would give -0.5 and half
    // a pose, but the full left pose is expected.
    EventManager::DoFirePointerDrag({-1.0f, 0});
    Frames(1);
    EXPECT_NEAR(glm::distance(bike.body->localPosition(), c.settings.steerBodyLeftLocalPos), 0, 1e-5f);
    EXPECT_NEAR(math::Angle(bike.handle->localRotation(), c.settings.steerHandleLeftLocalRot), 0, 0.01f);

    EventManager::DoFirePointerUp();
    Frames(1);
    // The weight is about 0.083, so one frame after release the deflection has gone from -1 to
    // about -0.917, and the body has covered the same share of its way back.
    float w = 5.0f / 60; // steerSpeed × dt
    EXPECT_NEAR(c.deltaX(), -1.0f * (1 - w), 1e-5f);
    Vector3 expected = c.settings.steerBodyLeftLocalPos + (bodyRest - c.settings.steerBodyLeftLocalPos) * w;
    EXPECT_NEAR(glm::distance(bike.body->localPosition(), expected), 0, 1e-5f);
    // After 180 frames the remainder is (1 - 5/60)^180, about 2e-7 of the start, far below the
    // tolerances.
    Seconds(3);
    EXPECT_NEAR(glm::distance(bike.body->localPosition(), bodyRest), 0, 1e-3f);
    EXPECT_NEAR(math::Angle(bike.body->localRotation(), c.bodyOgLocalRot()), 0, 0.1f); // upright again
    EXPECT_NEAR(glm::distance(bike.handle->localPosition(), handleRest), 0, 1e-3f);
    EXPECT_NEAR(math::Angle(bike.handle->localRotation(), c.handleOgLocalRot()), 0, 0.1f);
    EXPECT_NEAR(c.deltaX(), 0, 1e-3f);
}

namespace {
// Handlers on every hub channel the bicycle listens to.
std::vector<size_t> BicycleChannelHandlers() {
    using EM = EventManager;
    // A channel may have no handler list at all, which counts as zero handlers.
    auto n = [](const auto& channel) {
        auto list = channel.Snapshot();
        return list ? list->size() : size_t{0};
    };
    // The counts stay separate per channel, so a handler left behind on one cannot be hidden by
    // one missing from another.
    return {n(EM::OnPointerDown),   n(EM::OnPointerDrag),
            n(EM::OnPointerUp),     n(EM::OnToggleFirstPosition),
            n(EM::OnBoundaryHit),   n(EM::OnFinishLineReached),
            n(EM::OnStuntComplete), n(EM::OnPauseGame),
            n(EM::OnResumeGame),    n(EM::OnNpcHit)};
}
} // namespace

// A retry destroys the level's bicycle and builds a new one: only the new one may hear the finger.
TEST_F(BicycleMotion, ARetriedLevelsNewBicycleAloneHearsTheFinger) {
    Ground({0, -0.5f, 50}, {20, 1, 200});
    // Other listeners may already be subscribed, so the destroyed bicycle is measured against this
    // baseline and not against zero.
    const std::vector<size_t> before = BicycleChannelHandlers();
    Bike first = MakeBike({0, 0.55f, 0});
    Frames(1);
    Destroy(*first.root);
    Frames(1);
    EXPECT_EQ(BicycleChannelHandlers(), before);

    Bike bike = MakeBike({0, 0.55f, 0});
    Frames(1);
    BicycleController& c = *bike.controller;
    EventManager::DoFirePointerUp();
    // No frame is run between firing and checking, so the handlers must act during the call
    // itself.
    EXPECT_FALSE(c.isDown());
    EventManager::DoFirePointerDown();
    EventManager::DoFirePointerDrag({0.4f, 0});
    EXPECT_TRUE(c.isDown());
    EXPECT_FLOAT_EQ(c.deltaX(), 0.4f);
}

TEST_F(BicycleMotion, FullDeflectionTurnsTheHeadingAtTheTurnRate) {
    Ground({0, -0.5f, 0}, {400, 1, 400});
    Bike bike = MakeBike({0, 0.55f, 0});
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return bike.controller->isGrounded(); }, 2));
    EventManager::DoFirePointerDrag({1, 0});
    float before = bike.root->transform().eulerAngles().y;
    world.Frame(0.02); // exactly one physics step
    float turned = bike.root->transform().eulerAngles().y - before;
    // A heading pushed sideways by 0.02 for each unit forward turns by atan(0.02), which is where
    // the arctangent comes from.
    EXPECT_NEAR(turned, std::atan(0.02f) * math::kRad2Deg, 0.05f); // about 1.15° per step
}

TEST_F(BicycleMotion, FieldOfViewWidensWhileHeldAndNarrowsWhenLifted) {
    Ground({0, -0.5f, 50}, {20, 1, 200});
    Bike bike = MakeBike({0, 0.55f, 0});
    Frames(1);
    float after1 = FieldOfView(*bike.camera);
    // One frame covers 5/60 of the way from 105 to 110, which gives about 105.42.
    EXPECT_NEAR(after1, 105 + (110 - 105) * (5.0f / 60), 1e-3f); // widens from the first frame
    Seconds(3);
    EXPECT_NEAR(FieldOfView(*bike.camera), 110, 0.01f);
    EventManager::DoFirePointerUp();
    Seconds(3);
    EXPECT_NEAR(FieldOfView(*bike.camera), 105, 0.01f);
}

TEST_F(BicycleMotion, SpeedFractionIsClampedAndZeroWithoutTopSpeed) {
    Ground({0, -0.5f, 50}, {20, 1, 200});
    Bike bike = MakeBike({0, 0.55f, 0});
    std::vector<float> reports;
    EventManager::OnToggleCurrentSpeedPercentage.Subscribe(
        decltype(EventManager::OnToggleCurrentSpeedPercentage)::Handler::Inline(
            this, [&](float p) { reports.push_back(p); }));
    Frames(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports.back(), bike.controller->currentSpeed() / 27);
    // A top speed of zero would make the fraction a division by zero, so the report has to be 0
    // and not infinity or NaN.
    bike.controller->settings.maxSpeed = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(reports.back(), 0);
}

// The ramp kick, seen from behaviours on the bicycle before and after the controller's exit handler.
class VelocityAtExit final : public Behaviour {
    SPOKES_COMPONENT(VelocityAtExit)
public:
    std::vector<std::pair<std::string, Vector3>> seen;
    void OnCollisionExit(const Collision& c) override {
        // Records the velocity as it is at this moment, so what the controller has done by then
        // depends on which of the two ran first.
        seen.emplace_back(c.gameObject ? c.gameObject->name() : "?", GetComponent<Rigidbody>()->velocity());
    }
};

struct KickCase {
    const char* name;
    int layer;
    float kick;
};

class RampKick : public RiderScene, public ::testing::WithParamInterface<KickCase> {};

TEST_P(RampKick, LeavingTheGroundAddsUpwardSpeedOnlyForRamps) {
    const KickCase& k = GetParam();
    // The piece ends at z = 5 with nothing behind it, so riding straight on is enough to leave it.
    Box("Piece", {0, -0.5f, 2}, {4, 1, 6}, "Ground", k.layer);
    VelocityAtExit *before = nullptr, *after = nullptr;
    Bike bike =
        MakeBike({0, 0.52f, 0}, {0, 0, 0}, [&](GameObject& root) { before = &root.AddComponent<VelocityAtExit>(); });
    // One recorder is added while the bicycle is being built and one after it is complete, so the
    // two sit on either side of the controller. The difference between their readings is then the
    // controller's own kick, free of gravity and riding speed.
    after = &bike.root->AddComponent<VelocityAtExit>();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return bike.controller->isGrounded(); }, 2));
    EXPECT_EQ(bike.controller->isOnRamp(), k.kick > 0);
    ASSERT_TRUE(RunUntil([&] { return !before->seen.empty(); }, 5)); // drives off the far end
    Seconds(1);
    // The extra second gives a repeated exit time to show up; exactly one is allowed, or the kick
    // could have been added twice.
    ASSERT_EQ(before->seen.size(), 1u);
    ASSERT_EQ(after->seen.size(), 1u);
    EXPECT_EQ(before->seen[0].first, "Piece");
    EXPECT_NEAR(after->seen[0].second.y - before->seen[0].second.y, k.kick, 1e-4f);
    EXPECT_FLOAT_EQ(after->seen[0].second.x, before->seen[0].second.x);
    EXPECT_FALSE(bike.controller->isOnRamp());
}

INSTANTIATE_TEST_SUITE_P(Pieces, RampKick,
                         ::testing::Values(KickCase{"Ramp", rider_test::kRamp, 6},
                                           KickCase{"Plain", rider_test::kGround, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
