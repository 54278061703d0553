// Camera rig: live-camera choice, blends, the brain switch, follow and look-at, offset and collider extensions.
#include <gtest/gtest.h>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraCollider.h"
#include "platform/camera/CameraOffset.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

using namespace engine;

namespace {

// Compares each axis by itself, so a failure shows which one is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraRig : public ::testing::Test {
protected:
    void SetUp() override {
        auto& go = GameObject::Create("Main Camera");
        go.SetTag("MainCamera");
        camera = &go.AddComponent<Camera>();
        brain = &go.AddComponent<CameraBrain>();
        // A linear blend of one second makes the expected values plain fractions: 0.3 s is 30
        // percent of the way.
        brain->defaultBlend = {BlendStyle::Linear, 1};
    }
    // The obstacle query is static, so the wall from the collider test would otherwise pull in
    // cameras in later tests.
    void TearDown() override { CameraCollider::SetObstacleQuery(nullptr); }

    // The camera is enabled as soon as it is added, so the order of calls decides ties in
    // priority.
    VirtualCamera& Vcam(const char* name, Vector3 pos, int priority, float fov = 60) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(pos);
        auto& v = go.AddComponent<VirtualCamera>();
        v.priority = priority;
        v.lens.fieldOfView = fov;
        return v;
    }
    Vector3 CamPos() const { return camera->transform().position(); }
    // At the default step five frames are half of the rig's default blend and ten are all of it.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            world.Frame(dt);
    }

    // Built before SetUp runs, so the objects made there have a world to belong to.
    World world;
    // Plain pointers to components on the "Main Camera" object; the fixture does not delete them.
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraRig, FollowsTheHighestPriorityAndTheLatestEnabledOnTies) {
    auto& low = Vcam("Low", {1, 0, 0}, 5, 40);
    auto& high = Vcam("High", {2, 0, 0}, 20, 70);
    // The very first choice is taken over at once, although the default blend lasts a second.
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &high);
    ExpectNear(CamPos(), {2, 0, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70);
    low.priority = 20; // a tie: the one enabled later still wins
    // With a cut, a change of camera shows in full after a single frame.
    brain->defaultBlend.style = BlendStyle::Cut;
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &high);
    low.gameObject().SetActive(false);
    low.gameObject().SetActive(true); // re-enabling makes it the latest
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &low);
    ExpectNear(CamPos(), {1, 0, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
}

TEST_F(CameraRig, BlendsOverTheBlendTimeAndCutsWhenAskedTo) {
    auto& a = Vcam("A", {0, 0, 0}, 10, 60);
    Frames(1);
    auto& b = Vcam("B", {10, 0, 0}, 11, 100);
    Frames(5); // 0.5 s of a 1 s linear blend
    EXPECT_TRUE(brain->isBlending());
    ExpectNear(CamPos(), {5, 0, 0});
    // Lens values blend along with the position: half-way from 60 to 100 is 80.
    EXPECT_NEAR(camera->fieldOfView, 80, 1e-3);
    Frames(5);
    EXPECT_FALSE(brain->isBlending());
    ExpectNear(CamPos(), {10, 0, 0});
    (void)a;
    brain->defaultBlend.style = BlendStyle::Cut;
    // With B off, A is the only camera left to return to.
    b.gameObject().SetActive(false);
    Frames(1);
    ExpectNear(CamPos(), {0, 0, 0});
}

TEST_F(CameraRig, BlendFromACameraThatWasSwitchedOffStartsWhereItWasLastSeen) {
    auto& a = Vcam("A", {0, 0, 0}, 10);
    Frames(1);
    a.gameObject().SetActive(false);
    Vcam("B", {0, 10, 0}, 10);
    a.transform().SetPosition({0, 0, 100}); // moving the switched-off camera changes nothing
    Frames(5);
    // Half-way from the origin to (0, 10, 0). Had the blend followed A to its new place, z would
    // be 50 here.
    ExpectNear(CamPos(), {0, 5, 0});
}

TEST_F(CameraRig, ASwitchedOffBrainLeavesTheCameraAndCutsWhenBackOn) {
    auto& a = Vcam("A", {0, 0, 0}, 10);
    Frames(1);
    brain->SetEnabled(false);
    camera->transform().SetPosition({7, 7, 7});
    // B appears with the higher priority while the brain is off, so it is new to the brain when
    // that returns; even so, no blend may start.
    Vcam("B", {0, 0, 50}, 20);
    Frames(3);
    ExpectNear(CamPos(), {7, 7, 7});
    brain->SetEnabled(true);
    Frames(1);
    EXPECT_FALSE(brain->isBlending());
    ExpectNear(CamPos(), {0, 0, 50});
    (void)a;
}

TEST_F(CameraRig, FollowOffsetInTargetAxesAndLookAt) {
    auto& bike = GameObject::Create("Bike");
    bike.transform().SetPosition({10, 0, 0});
    bike.transform().SetEulerAngles({0, 90, 0}); // facing +x
    auto& v = Vcam("Chase", {0, 0, 0}, 10);
    v.SetFollow(&bike.transform());
    v.SetLookAt(&bike.transform());
    // Measured in the bike's own axes. Its forward is +x, so 5 back from x = 10 is x = 5.
    v.followOffset = {0, 2, -5};
    Frames(1);
    ExpectNear(CamPos(), {5, 2, 0}); // 5 behind along the bike's back, 2 up
    Vector3 f = camera->transform().forward();
    // From the camera at (5, 2, 0) to the bike at (10, 0, 0).
    ExpectNear(f, glm::normalize(Vector3(5, -2, 0)));
    // The same offset is now added without the bike's rotation: (10, 0, 0) + (0, 2, -5).
    v.followSpace = FollowSpace::World;
    Frames(1);
    ExpectNear(CamPos(), {10, 2, -5});
}

TEST_F(CameraRig, FollowDampingClosesPartOfTheGapEachFrame) {
    auto& target = GameObject::Create("Target");
    auto& v = Vcam("Lazy", {0, 0, 0}, 10);
    v.SetFollow(&target.transform());
    v.followOffset = {0, 0, 0};
    v.followDamping = 1;
    // Lets the camera settle on the target first, so the gap that follows is exactly 10.
    Frames(1);
    target.transform().SetPosition({10, 0, 0});
    Frames(1); // 0.1 s: 1 - exp(-0.46) of the way
    // About 3.69. The rate works out at 4.6 per second for a damping of 1, which leaves about 1
    // percent of the gap after one second.
    EXPECT_NEAR(CamPos().x, 10 * (1 - std::exp(-0.46f)), 1e-3);
    // 2.1 s in all leave 10 * exp(-9.66), less than 0.001.
    Frames(20);
    EXPECT_NEAR(CamPos().x, 10, 0.01);
}

TEST_F(CameraRig, DeathCameraDetachedRaisedAndAimedAtItsTarget) {
    auto& rig = GameObject::Create("Rig");
    rig.transform().SetPosition({0, 0, 20});
    auto& v = Vcam("Rotating", {0, 0, 0}, 10);
    // Without keeping the world position, so the local place set next counts from the rig: (0, 0,
    // 20) + (0, 1, -4) is (0, 1, 16).
    v.transform().SetParent(&rig.transform(), false);
    v.transform().SetLocalPosition({0, 1, -4});
    Frames(1);
    ExpectNear(CamPos(), {0, 1, 16});
    // This time the world position is kept, so the camera stays at (0, 1, 16) and the next line
    // raises it from there.
    v.transform().SetParent(nullptr, true);
    v.transform().SetPosition(v.transform().position() + Vector3(0, 1, 0));
    auto& body = GameObject::Create("Body");
    body.transform().SetPosition({0, 0, 20});
    v.SetLookAt(&body.transform());
    v.lens.fieldOfView = 60;
    rig.transform().SetPosition({0, 0, 99}); // the rig moves on; the detached camera stays
    Frames(1);
    ExpectNear(CamPos(), {0, 2, 16});
    // From the camera at (0, 2, 16) to the body at (0, 0, 20).
    ExpectNear(camera->transform().forward(), glm::normalize(Vector3(0, -2, 4)));
}

TEST_F(CameraRig, OffsetExtensionMovesAlongTheCameraAxes) {
    auto& v = Vcam("Finish", {0, 0, 0}, 10);
    v.transform().SetEulerAngles({0, 90, 0}); // looking along +x
    auto& off = v.gameObject().AddComponent<CameraOffset>();
    // Back along the view axis; with the camera looking along +x this is a move to x = -3.5.
    off.offset = {0, 0, -3.5f};
    Frames(1);
    ExpectNear(CamPos(), {-3.5f, 0, 0});
    ExpectNear(v.transform().position(), {0, 0, 0}); // the camera's own transform keeps its place
    off.SetEnabled(false);
    Frames(1);
    ExpectNear(CamPos(), {0, 0, 0});
}

TEST_F(CameraRig, ColliderExtensionPullsTheCameraInFrontOfAWall) {
    // A wall across z = -2 between the target at the origin and the camera behind it.
    CameraCollider::SetObstacleQuery(
        [](const Vector3& o, const Vector3& d, float maxDist, float radius, int, const std::string&, float& hit) {
            // The wall lies on the negative side of the target, so a ray that does not head
            // towards -z cannot meet it.
            if (d.z >= 0) return false;
            // Solves o.z + t * d.z = -2 + radius, the point where a sphere of that radius touches
            // the wall. From the origin straight back with radius 0.25, t = -1.75 / -1 = 1.75,
            // hence the camera at z = -1.75.
            float t = (-2 + radius - o.z) / d.z;
            if (t < 0 || t > maxDist) return false;
            // Written only when there is a hit; the other returns leave it untouched.
            hit = t;
            return true;
        });
    auto& target = GameObject::Create("Target");
    auto& v = Vcam("Chase", {0, 0, 0}, 10);
    v.SetFollow(&target.transform());
    v.SetLookAt(&target.transform());
    v.followOffset = {0, 0, -6};
    auto& col = v.gameObject().AddComponent<CameraCollider>();
    col.radius = 0.25f;
    Frames(1);
    EXPECT_TRUE(col.isPulledIn());
    ExpectNear(CamPos(), {0, 0, -1.75f});
    // A ray of length 1 ends before the contact at 1.75, so the camera gets its full offset back.
    v.followOffset = {0, 0, -1};
    Frames(1);
    EXPECT_FALSE(col.isPulledIn());
    ExpectNear(CamPos(), {0, 0, -1});
}

TEST(CameraBlend, CurvesStartAtZeroAndEndAtOne) {
    for (BlendStyle s : {BlendStyle::Linear, BlendStyle::EaseInOut, BlendStyle::EaseIn, BlendStyle::EaseOut}) {
        CameraBlendDefinition b{s, 2};
        EXPECT_FLOAT_EQ(b.Weight(0), 0);
        EXPECT_FLOAT_EQ(b.Weight(2), 1);
        // Time past the duration holds the weight at 1 and does not run beyond it.
        EXPECT_FLOAT_EQ(b.Weight(5), 1);
        EXPECT_GT(b.Weight(1), 0);
        EXPECT_LT(b.Weight(1), 1);
    }
    // A cut ignores its duration and has full weight from the first moment.
    EXPECT_FLOAT_EQ((CameraBlendDefinition{BlendStyle::Cut, 2}).Weight(0), 1);
    // The ease is symmetric, so half the time gives half the weight.
    EXPECT_FLOAT_EQ((CameraBlendDefinition{BlendStyle::EaseInOut, 2}).Weight(1), 0.5f);
}

} // namespace
