// SplineFollower on a SplinePath: progress over time, the end stop, enabling, offsets and scene data.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/spline/SplineComponents.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"

using namespace engine;

namespace {

// A path of length 40 (20 straight ahead, then 20 to the right), placed at x = 100; the
// rider's follower is authored disabled, as riders wait for the level to start.
const char* kTrack = R"({"objects": [
  {"id": "path", "name": "Path", "transform": {"position": [100, 0, 0]}, "components": [
    {"type": "SplinePath", "splineType": "Linear", "points": [[0, 0, 0], [0, 0, 20], [20, 0, 20]]}]},
  {"id": "npc", "name": "Npc", "transform": {"position": [0, 50, 0]}, "components": [
    {"type": "SplineFollower", "spline": "path", "followSpeed": 8, "enabled": false}]}
]})";

class Followers : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSplineComponents(ComponentRegistry::Instance());
        Scene* scene = world.scenes().CreateScene("track");
        std::vector<GameObject*> created;
        std::string error;
        ASSERT_TRUE(SceneFile::ReadJson(Json::parse(kTrack), "track.json", *scene, created, error)) << error;
        world.FinishConstruction(created);
        npc = world.Find("Npc");
        follower = npc->GetComponent<SplineFollower>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(0.25);
    }

    World world;
    GameObject* npc = nullptr;
    SplineFollower* follower = nullptr;
};

TEST_F(Followers, WaitsOnTheStartUntilEnabled) {
    EXPECT_EQ(npc->transform().position(), Vector3(100, 0, 0));
    Frames(4);
    EXPECT_EQ(follower->progress(), 0);
}

struct ProgressCase {
    float speed, seconds, scale;
    float progress; // on the path of length 40
};

class Progress : public Followers, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, AfterTSecondsAtSpeedV) {
    const auto& c = GetParam();
    follower->followSpeed = c.speed;
    follower->SetEnabled(true);
    Time::SetTimeScale(c.scale);
    world.Frame(0); // starts, moves nothing
    Frames(static_cast<int>(c.seconds / 0.25f));
    EXPECT_NEAR(follower->progress(), c.progress, 1e-5);
    EXPECT_NEAR(follower->distance(), c.progress * 40, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, Progress,
                         ::testing::Values(ProgressCase{8, 1, 1, 0.2f},    // 8 of 40
                                           ProgressCase{8, 3, 1, 0.6f},    // round the corner
                                           ProgressCase{8, 2, 0.5f, 0.2f}, // slow motion: game time
                                           ProgressCase{8, 2, 0, 0},       // paused
                                           ProgressCase{30, 3, 1, 1}));    // stops at the end

TEST_F(Followers, FollowsThePathFacesAlongItAndStopsAtTheEnd) {
    follower->SetEnabled(true);
    world.Frame(0);
    Frames(12); // 24 units: 4 past the corner
    EXPECT_NEAR(glm::length(npc->transform().position() - Vector3(104, 0, 20)), 0, 1e-4);
    EXPECT_NEAR(glm::dot(npc->transform().forward(), Vector3(1, 0, 0)), 1, 1e-4);
    Frames(20);
    EXPECT_TRUE(follower->reachedEnd());
    EXPECT_EQ(follower->progress(), 1);
    EXPECT_NEAR(glm::length(npc->transform().position() - Vector3(120, 0, 20)), 0, 1e-4);
    follower->followSpeed = 50; // a speed trigger at the end changes nothing
    Frames(2);
    EXPECT_EQ(follower->progress(), 1);
}

TEST_F(Followers, SpeedChangesMidRideAndSidewaysOffset) {
    follower->offset = {1.5f, 0.5f};
    follower->SetEnabled(true);
    world.Frame(0);
    Frames(4); // 8 units at 8/s
    follower->followSpeed = 4;
    Frames(4); // 4 more
    EXPECT_NEAR(follower->distance(), 12, 1e-4);
    // Riding +z, the path's right is +x and up is +y.
    EXPECT_NEAR(glm::length(npc->transform().position() - Vector3(101.5f, 0.5f, 12)), 0, 1e-4);
    follower->SetEnabled(false);
    Frames(4);
    EXPECT_NEAR(follower->distance(), 12, 1e-4);
}

TEST_F(Followers, LoopWrapsAndMovingThePathMovesTheRide) {
    follower->loop = true;
    follower->SetEnabled(true);
    world.Frame(0);
    Frames(22); // 44 units on a 40-unit path
    EXPECT_NEAR(follower->distance(), 4, 1e-4);
    EXPECT_FALSE(follower->reachedEnd());
    world.Find("Path")->transform().SetPosition({0, 0, 0});
    follower->ApplyPose();
    EXPECT_NEAR(glm::length(npc->transform().position() - Vector3(0, 0, 4)), 0, 1e-4);
}

TEST_F(Followers, NoPathMeansNoMovementNotACrash) {
    follower->spline.Reset();
    follower->SetEnabled(true);
    Frames(4);
    EXPECT_EQ(follower->progress(), 0);
    DestroyImmediate(*world.Find("Path"));
    EXPECT_EQ(follower->progress(), 0);
}

} // namespace
