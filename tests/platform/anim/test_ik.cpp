// Two-bone IK: the solver on its own, and the animator's IK pass with handlers and chains.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/anim/TwoBoneIK.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Shoulder at the origin, elbow 1 along x, wrist 1 further: an arm of reach 2, held straight.
struct Arm {
    Transform *shoulder, *elbow, *wrist;
    // Each test declares its World first, because GameObject::Create is given no world and needs
    // one to be live. Passing a parent puts the shoulder under it, so that an Animator on that
    // parent can reach the bones by path.
    Arm(Transform* parent = nullptr) {
        shoulder = &GameObject::Create("Shoulder").transform();
        elbow = &GameObject::Create("Elbow").transform();
        wrist = &GameObject::Create("Wrist").transform();
        if (parent) shoulder->SetParent(parent, false);
        elbow->SetParent(shoulder, false);
        elbow->SetLocalPosition({1, 0, 0});
        wrist->SetParent(elbow, false);
        wrist->SetLocalPosition({1, 0, 0});
    }
    // Measured between world positions, so a solver that shifted a joint instead of turning it
    // would show up as a changed length.
    float Upper() const { return glm::length(elbow->position() - shoulder->position()); }
    float Lower() const { return glm::length(wrist->position() - elbow->position()); }
};

class Reach : public ::testing::TestWithParam<Vector3> {};

TEST_P(Reach, EndLandsOnAReachableGoalAndBonesKeepTheirLength) {
    World w;
    Arm arm;
    arm.elbow->SetLocalRotation(math::Euler(0, 0, 10)); // a slight bend, so the plane is known
    TwoBoneGoal goal;
    goal.position = GetParam();
    goal.positionWeight = 1;
    SolveTwoBoneIK(*arm.shoulder, *arm.elbow, *arm.wrist, goal);
    EXPECT_NEAR(glm::length(arm.wrist->position() - goal.position), 0, 1e-3);
    EXPECT_NEAR(arm.Upper(), 1, 1e-4);
    EXPECT_NEAR(arm.Lower(), 1, 1e-4);
}

// Distances from the shoulder run from 0.3 to 1.9, inside the range of 0 to 2 that two bones of
// length 1 can cover. The goal (-1, 1, 0.3), for instance, is about 1.45 away and behind the
// shoulder.
INSTANTIATE_TEST_SUITE_P(Table, Reach,
                         ::testing::Values(Vector3(1.2f, 0.5f, 0), Vector3(0.5f, 0.5f, 0.5f), Vector3(-1, 1, 0.3f),
                                           Vector3(0, -1.5f, 0), Vector3(1.9f, 0, 0), Vector3(0.3f, 0, 0)));

TEST(TwoBoneIK, StraightArmBendsAndOutOfReachPointsAtFullStretch) {
    World w;
    Arm arm; // straight: the solver must pick a bend plane itself
    TwoBoneGoal goal;
    goal.position = {1, 1, 0};
    goal.positionWeight = 1;
    SolveTwoBoneIK(*arm.shoulder, *arm.elbow, *arm.wrist, goal);
    EXPECT_NEAR(glm::length(arm.wrist->position() - goal.position), 0, 1e-3);

    // Ten units away against a reach of 2. This solve starts from the bent pose the first goal
    // left, and the wrist should end up along +z at a distance of about 2; the looser 1e-2 leaves
    // room for stopping just short of straight.
    goal.position = {0, 0, 10};
    SolveTwoBoneIK(*arm.shoulder, *arm.elbow, *arm.wrist, goal);
    Vector3 dir = glm::normalize(arm.wrist->position());
    EXPECT_NEAR(glm::dot(dir, Vector3(0, 0, 1)), 1, 1e-4);
    EXPECT_NEAR(glm::length(arm.wrist->position()), 2, 1e-2);
}

TEST(TwoBoneIK, HintChoosesTheSideTheElbowBendsToAndRotationGoalTurnsTheEnd) {
    World w;
    Arm arm;
    arm.elbow->SetLocalRotation(math::Euler(0, 0, 10)); // bent towards +y
    TwoBoneGoal goal;
    goal.position = {1.5f, 0, 0};
    goal.positionWeight = 1;
    goal.hint = {0.75f, -5, 0}; // but the elbow should point down
    goal.hintWeight = 1;
    goal.rotation = math::Euler(0, 90, 0);
    goal.rotationWeight = 1;
    SolveTwoBoneIK(*arm.shoulder, *arm.elbow, *arm.wrist, goal);
    EXPECT_NEAR(glm::length(arm.wrist->position() - goal.position), 0, 1e-3);
    // With bones of length 1 and a goal 1.5 away, the elbow sits sqrt(1 - 0.75 * 0.75), about
    // 0.66, off the line from shoulder to wrist, so following the hint puts its y near -0.66.
    EXPECT_LT(arm.elbow->position().y, -0.1f);
    EXPECT_NEAR(math::Angle(arm.wrist->rotation(), goal.rotation), 0, 0.05);
}

TEST(TwoBoneIK, HalfWeightGoesHalfWay) {
    World w;
    Arm arm;
    arm.elbow->SetLocalRotation(math::Euler(0, 0, 30));
    // Read before solving, because the solver moves the wrist. It is about (1.87, 0.5, 0), so half
    // weight should land near (1.43, 0.75, 0), still within reach.
    Vector3 start = arm.wrist->position();
    TwoBoneGoal goal;
    goal.position = {1, 1, 0};
    goal.positionWeight = 0.5f;
    SolveTwoBoneIK(*arm.shoulder, *arm.elbow, *arm.wrist, goal);
    EXPECT_NEAR(glm::length(arm.wrist->position() - (start + goal.position) * 0.5f), 0, 1e-3);
}

// Owner for the IK handlers below: they are registered against this component, so destroying it
// shows whether they leave with it.
struct Reacher : Behaviour {
    SPOKES_COMPONENT(Reacher)
public:
    Vector3 target{0.5f, 1.2f, 0};
    int passes = 0;
};

TEST(AnimatorIK, HandlersSetGoalsEachPassAndTheChainSolves) {
    World w;
    auto& body = GameObject::Create("Body");
    Arm arm(&body.transform());
    arm.elbow->SetLocalRotation(math::Euler(0, 0, 10));
    auto& anim = body.AddComponent<Animator>();
    anim.ikChains.push_back({AvatarIKGoal::RightHand, "Shoulder", "Shoulder/Elbow", "Shoulder/Elbow/Wrist"});
    auto& reacher = body.AddComponent<Reacher>();
    // Capturing reacher by reference relies on the handler being dropped once reacher is
    // destroyed.
    anim.AddIKHandler(reacher, [&reacher](Animator& a) {
        ++reacher.passes;
        a.SetIKPosition(AvatarIKGoal::RightHand, reacher.target);
        a.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    });
    w.Frame(1.0 / 60);
    EXPECT_EQ(reacher.passes, 1);
    EXPECT_NEAR(glm::length(arm.wrist->position() - reacher.target), 0, 1e-3);

    DestroyImmediate(reacher); // its handler goes with it; weights fall back to 0
    // The last solve turned these bones, so the arm is straightened by hand; a frame without a
    // handler must then leave the wrist at (2, 0, 0).
    arm.elbow->SetLocalRotation(math::Identity());
    arm.shoulder->SetLocalRotation(math::Identity());
    w.Frame(1.0 / 60);
    EXPECT_NEAR(glm::length(arm.wrist->position() - Vector3(2, 0, 0)), 0, 1e-5);
    EXPECT_EQ(anim.ikGoal(AvatarIKGoal::RightHand).positionWeight, 0);
}

TEST(AnimatorIK, AChainNamingAMissingNodeIsReportedAndSkipped) {
    World w;
    auto& body = GameObject::Create("Body");
    Arm arm(&body.transform());
    auto& anim = body.AddComponent<Animator>();
    // The arm's end node is called Wrist, so only the last of the three paths fails to resolve.
    anim.ikChains.push_back({AvatarIKGoal::LeftHand, "Shoulder", "Shoulder/Elbow", "Shoulder/Elbow/Hand"});
    auto& reacher = body.AddComponent<Reacher>();
    // At full weight and a distance of 1.3 the arm could reach this goal, so an unmoved wrist
    // shows that the chain was skipped.
    anim.AddIKHandler(reacher, [](Animator& a) {
        a.SetIKPosition(AvatarIKGoal::LeftHand, {0.5f, 1.2f, 0});
        a.SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
    });
    std::vector<std::string> lines;
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Warning || level == LogLevel::Error) lines.emplace_back(text);
    });
    w.Frame(1.0 / 60);
    w.Frame(1.0 / 60); // reported once, then skipped
    Log::RemoveSink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("IK chain names 'Shoulder/Elbow/Hand'"), std::string::npos) << lines[0];
    EXPECT_NEAR(glm::length(arm.wrist->position() - Vector3(2, 0, 0)), 0, 1e-5);
}

} // namespace
