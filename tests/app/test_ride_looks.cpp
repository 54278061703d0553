// What the player sees of their own rider, on the shipped rig: hands on the grips while steering and during
// tricks, the view riding on the body, the crown on the head, and a crash that leaves the bicycle in the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/TestDir.h"

#include "app/Game.h"
#include "flow/EventManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefs.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/serial/Resources.h"
#include "platform/serial/SceneFile.h"
#include "rider/BicycleController.h"
#include "rider/RiderArms.h"
#include "rider/StuntController.h"

using namespace engine;

namespace {

constexpr double kLookFrame = 1.0 / 60.0;
constexpr float kOnGrip = 0.03f; // how far a wrist may be from its grip, in metres

class RideLooks : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::FreshTestDir("spokes_ride_looks_");
        ASSERT_TRUE(Prefs::Open((dir / "prefs.sqlite").string()));
        spokes::RegisterAllComponents();
        const std::string assets = std::string(SPOKES_SOURCE_DIR) + "/assets";
        Application::SetAssetsDir(assets);
        ASSERT_TRUE(spokes::LoadLayerNames(assets));
        Resources::UnloadAll();
        ASSERT_TRUE(SceneFile::Load(std::string(SPOKES_SOURCE_DIR) + "/tests/data/app/ride_looks.json"));
        Frames(2);
        bike = world.FindObjectOfType<BicycleController>(true);
        arms = world.FindObjectOfType<RiderArms>(true);
        stunts = world.FindObjectOfType<StuntController>(true);
        ASSERT_TRUE(bike && arms && stunts);
    }
    void TearDown() override {
        Resources::UnloadAll();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kLookFrame);
    }
    void StartRide() {
        EventManager::DoFirePointerDown();
        EventManager::DoFirePointerDrag({0, 0});
        Frames(30);
        ASSERT_TRUE(bike->isActiveAndEnabled());
    }
    // The larger of the two wrists' distances from their grips.
    float WorstGripGap() const {
        float worst = 0;
        for (const RiderArms::Arm* arm : {&arms->left, &arms->right})
            worst = std::max(worst, glm::distance(arm->wrist->position(), arm->grip->position()));
        return worst;
    }
    Transform& Camera() const { return bike->settings.cameras.firstPersonCam->transform(); }
    Transform& Body() const { return *bike->settings.body; }
    // The camera's place and heading in the body's frame.
    Vector3 CameraOnBody() const { return Body().InverseTransformPoint(Camera().position()); }
    Vector3 CameraAimOnBody() const { return Body().InverseTransformDirection(Camera().forward()); }

    std::filesystem::path dir;
    World world;
    BicycleController* bike = nullptr;
    RiderArms* arms = nullptr;
    StuntController* stunts = nullptr;
};

TEST_F(RideLooks, HandsStayOnTheGripsWhileSteeringHardBothWays) {
    StartRide();
    float worst = 0;
    for (float x : {1.0f, -1.0f, 0.6f, -0.3f, 1.0f, -1.0f}) {
        EventManager::DoFirePointerDrag({x, 0});
        for (int i = 0; i < 15; ++i) {
            Frames(1);
            worst = std::max(worst, WorstGripGap());
        }
    }
    EventManager::DoFirePointerUp();
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        worst = std::max(worst, WorstGripGap());
    }
    EXPECT_LT(worst, kOnGrip);
    // The bar really turned under the hands.
    EXPECT_GT(std::abs(glm::distance(arms->left.grip->position(), arms->right.grip->position())), 0.5f);
}

class StuntLooks : public RideLooks, public ::testing::WithParamInterface<const char*> {};

TEST_P(StuntLooks, HandsKeepToTheirGripsAndTheViewMovesWithTheBody) {
    // Only the trick under test, allowed from a low height, and the bicycle dropped from high enough for it.
    std::vector<StuntController::Stunt> only;
    for (const auto& s : stunts->stunts)
        if (s.name == GetParam()) only.push_back(s);
    ASSERT_EQ(only.size(), 1u) << GetParam();
    only[0].minHeight = 3;
    stunts->stunts = only;
    StartRide(); // on the ground first: a stunt may start once per jump
    Rigidbody& body = *bike->GetComponent<Rigidbody>();
    body.SetPosition(body.position() + Vector3(0, 16, 0));
    const Vector3 seat = CameraOnBody(), aim = CameraAimOnBody();
    for (int i = 0; i < 120 && !stunts->isPlayingStunt; ++i) {
        Frames(1);
    }
    ASSERT_TRUE(stunts->isPlayingStunt);
    float worstGap = 0, worstDrift = 0, worstTurn = 0, farthestBar = 0;
    while (stunts->isPlayingStunt) {
        Frames(1);
        worstGap = std::max(worstGap, WorstGripGap());
        worstDrift = std::max(worstDrift, glm::distance(CameraOnBody(), seat));
        worstTurn = std::max(worstTurn, math::AngleBetween(CameraAimOnBody(), aim));
        for (const RiderArms::Arm* arm : {&arms->left, &arms->right})
            farthestBar = std::max(farthestBar, glm::distance(arm->grip->position(), Camera().position()));
    }
    EXPECT_LT(worstGap, kOnGrip) << "hands off their grips";
    // The eyes are the rider's own: wherever the trick throws the body, the view goes with it.
    // (A landing dips the eyes by 0.1 and the shake moves them a little, never more.)
    EXPECT_LT(worstTurn, 1.0f) << "the view turned away from the body";
    EXPECT_LT(worstDrift, 0.15f) << "the view left the body";
    // The bar (or a hand let go of it) stays within the rider's reach, never a small thing far away.
    EXPECT_LT(farthestBar, 1.15f);
}

INSTANTIATE_TEST_SUITE_P(EveryTrick, StuntLooks,
                         ::testing::Values("Superman", "BarSpin", "TableTop", "TailWhip", "BarTwist", "NoHander"));

TEST_F(RideLooks, TheLeadersCrownSitsOnTheHeadAtTheFinish) {
    StartRide();
    EventManager::DoFireToggleFirstPosition(true);
    bike->StopBike();
    Frames(2);
    GameObject& crown = *bike->settings.crown;
    ASSERT_TRUE(crown.activeInHierarchy());
    Transform* head = nullptr;
    std::vector<Transform*> found;
    for (Transform* t : bike->settings.fullBody->transform().children())
        if (t->gameObject().name() == "HeadBone") head = t;
    ASSERT_TRUE(head);
    const Vector3 up = head->up();
    const Vector3 d = crown.transform().position() - head->position();
    const float above = glm::dot(d, up);
    const float aside = glm::length(d - up * above);
    // The head's radius is 0.13 and the helmet's top 0.15 above its centre: the band rests there.
    EXPECT_GT(above, 0.1f);
    EXPECT_LT(above, 0.2f);
    EXPECT_LT(aside, 0.03f);
}

TEST_F(RideLooks, ACrashLeavesTheBicycleLyingBesideTheRiderInTheDeathCameraView) {
    StartRide();
    bike->Die();
    for (int i = 0; i < 120; ++i) {
        Frames(1);
    }
    ASSERT_TRUE(bike->settings.fallingBike);
    GameObject& model = bike->settings.fallingBike->gameObject();
    EXPECT_TRUE(model.activeInHierarchy());
    std::vector<MeshRenderer*> parts;
    model.GetComponentsInChildren<MeshRenderer>(parts);
    int drawn = 0;
    for (MeshRenderer* r : parts)
        drawn += r->isActiveAndEnabled() ? 1 : 0;
    EXPECT_GT(drawn, 10) << "the bicycle's frame, wheels and bar";
    // Without a rider it has fallen over.
    EXPECT_GT(math::AngleBetween(model.transform().up(), math::kUp), 45.0f);

    auto* brain = world.FindObjectOfType<CameraBrain>();
    ASSERT_TRUE(brain);
    engine::Camera* view = brain->GetComponent<engine::Camera>();
    ASSERT_TRUE(view && view->isActiveAndEnabled());
    const Vector3 rider = bike->settings.cameras.deathCamTarget->position();
    for (const Vector3& p : {model.transform().position(), rider}) {
        Vector3 v = view->WorldToViewportPoint(p);
        EXPECT_GT(v.z, 0.5f);
        EXPECT_GT(v.x, 0.05f);
        EXPECT_LT(v.x, 0.95f);
        EXPECT_GT(v.y, 0.05f);
        EXPECT_LT(v.y, 0.95f);
    }
    // Looking across at them, not straight down.
    EXPECT_GT(math::AngleBetween(view->transform().forward(), -math::kUp), 25.0f);
}

} // namespace
