// Animator: states moving nodes to their keyframes, looping, smoothing, the enabled switch, IK hooks.
#include <gtest/gtest.h>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using namespace engine;

namespace {

// Poses a three-node bike rig with Animator and compares the nodes with values worked out from the
// keys below. SetUp loads the rig afresh for each test and keeps pointers into the world; the
// tests then pick a state with Play and move time on with Frames, a quarter second at a time.
// Track nodes are paths from the Animator's own object, the empty path being Bike itself. Spin's
// rotation keys are listed last first, so the order of keys in the file must not matter.
const char* kRig = R"({"objects": [
  {"id": "bike", "name": "Bike", "components": [
    {"type": "Animator", "defaultState": "Idle", "states": [
      {"name": "Idle", "tracks": []},
      {"name": "Spin", "tracks": [
        {"node": "Handle/Grip", "property": "LocalPosition", "keys": [
          {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 2, 0]}]},
        {"node": "Handle", "property": "LocalRotation", "keys": [
          {"time": 1, "value": [0, 90, 0]}, {"time": 0, "value": [0, 0, 0]}]},
        {"node": "", "property": "LocalScale", "keys": [
          {"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 3]}]}]},
      {"name": "Bob", "loop": true, "tracks": [
        {"node": "Handle", "property": "LocalPosition", "keys": [
          {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 4, 0]}]}]},
      {"name": "Ease", "interpolation": "Smooth", "tracks": [
        {"node": "Handle", "property": "LocalPosition", "keys": [
          {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 1, 0]}, {"time": 2, "value": [0, 3, 0]}]}]}
    ]}],
   "children": [{"id": "handle", "name": "Handle", "children": [{"id": "grip", "name": "Grip"}]}]}
]})";

class Animators : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnimComponents(ComponentRegistry::Instance());
        Scene* scene = world.scenes().CreateScene("rig");
        std::vector<GameObject*> created;
        std::string error;
        // A failed read ends SetUp here, and gtest then skips the test body, so the pointers set
        // below are not used while null.
        ASSERT_TRUE(SceneFile::ReadJson(Json::parse(kRig), "rig.json", *scene, created, error)) << error;
        world.FinishConstruction(created);
        bike = world.Find("Bike");
        anim = bike->GetComponent<Animator>();
        handle = bike->transform().Find("Handle");
        grip = bike->transform().Find("Handle/Grip");
    }
    void Frames(int n) {
        // 0.25 is exact in binary, so summed frame times land on the key times without drift.
        for (int i = 0; i < n; ++i)
            world.Frame(0.25);
    }

    World world;
    GameObject* bike = nullptr;
    Animator* anim = nullptr;
    Transform *handle = nullptr, *grip = nullptr;
};

TEST_F(Animators, StateMovesNodesToTheirKeyframesAndHolds) {
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->Play("Spin");
    // Half of Spin's one second: 2 * 0.5 = 1 for the grip, 90 * 0.5 = 45 degrees for the handle,
    // and 1 + 2 * 0.5 = 2 for the scale.
    Frames(2);
    EXPECT_NEAR(grip->localPosition().y, 1, 1e-5);
    EXPECT_NEAR(math::Angle(handle->localRotation(), math::Euler(0, 45, 0)), 0, 0.01);
    EXPECT_NEAR(bike->transform().localScale().x, 2, 1e-5);
    EXPECT_TRUE(anim->IsPlaying());
    // Now 2 s in, past the last key at 1 s: the final values hold, and the state stays current
    // though it no longer plays.
    Frames(6);
    EXPECT_NEAR(grip->localPosition().y, 2, 1e-5);
    EXPECT_NEAR(math::Angle(handle->localRotation(), math::Euler(0, 90, 0)), 0, 0.01);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(anim->currentState(), "Spin");
}

TEST_F(Animators, LoopingStateWrapsAndPlayCanStartPartWay) {
    anim->Play("Bob");
    Frames(5); // 1.25 s
    // 1.25 s wraps to 0.25 s, and 4 * 0.25 = 1.
    EXPECT_NEAR(handle->localPosition().y, 1, 1e-5);
    EXPECT_TRUE(anim->IsPlaying());
    anim->Play("Spin", 0.5f);
    // Starting at 0.5, one frame reaches 0.75 of Spin, so the grip is at 2 * 0.75 = 1.5.
    Frames(1);
    EXPECT_NEAR(grip->localPosition().y, 1.5f, 1e-5);
}

TEST_F(Animators, SmoothPassesThroughKeysAndEasesOutOfThem) {
    anim->Play("Ease");
    Frames(1);
    float smooth = handle->localPosition().y;
    EXPECT_LT(smooth, 0.25f); // flat start: slower than a straight line
    EXPECT_GT(smooth, 0.0f);
    Frames(3);
    EXPECT_NEAR(handle->localPosition().y, 1, 1e-5); // through the middle key exactly
    Frames(4);
    EXPECT_NEAR(handle->localPosition().y, 3, 1e-5);
}

TEST_F(Animators, DisabledAnimatorLeavesPosesAlone) {
    anim->Play("Spin");
    Frames(2);
    anim->SetEnabled(false);
    grip->SetLocalPosition({5, 5, 5}); // someone else poses it meanwhile
    // A whole second passes while disabled; had Spin's time run on, the last check would find the
    // grip at 2.
    Frames(4);
    EXPECT_EQ(grip->localPosition(), Vector3(5, 5, 5));
    anim->SetEnabled(true); // resumes where it stopped
    Frames(1);
    EXPECT_NEAR(grip->localPosition().y, 1.5f, 1e-5);
}

TEST_F(Animators, UnknownStateIsReportedAndChangesNothing) {
    std::vector<std::string> warnings;
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    anim->Play("Spin");
    anim->Play("Backflip");
    // The sink writes to a local vector, so it is removed before the ASSERT below can leave the
    // test early.
    Log::RemoveSink(sink);
    EXPECT_EQ(anim->currentState(), "Spin");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'Backflip'"), std::string::npos);
    EXPECT_NE(warnings[0].find("/Bike"), std::string::npos);
}

} // namespace
