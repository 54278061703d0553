// Game versus real time, the fixed-step accumulator, and routines' waits and lifetimes.
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace engine;

namespace {

// Does nothing itself; it gives the tests a behaviour to start routines on.
struct Host : Behaviour {
    SPOKES_COMPONENT(Host)
};

struct FixedCounter : Behaviour {
    SPOKES_COMPONENT(FixedCounter)
public:
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};

struct StepCase {
    double frame;
    float scale;
    int frames;
    int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, CountMatchesAccumulatedGameTime) {
    const auto& c = GetParam();
    // The World comes first because GameObject::Create takes no world argument and needs a current
    // one.
    World w;
    auto& counter = GameObject::Create("F").AddComponent<FixedCounter>();
    // Scaling affects game time, so the accumulator gains frame * scale per frame: at 0.25 a frame
    // of 1/60 s adds about 0.0042 s.
    Time::SetTimeScale(c.scale);
    for (int i = 0; i < c.frames; ++i)
        w.Frame(c.frame);
    EXPECT_EQ(counter.fixed, c.expectedSteps);
}

// Expected counts are game time divided by the 0.02 step, rounded down: 0.25 s gives 12.5, so 12
// steps run and half a step stays in the accumulator. Four frames of 0.05 s make 0.2 s and 10
// steps, which works only if the half steps are carried over. The 2 s frame would need 100 steps
// and is held to 8.
INSTANTIATE_TEST_SUITE_P(Table, FixedSteps,
                         ::testing::Values(StepCase{1.0 / 60, 1.0f, 60, 50},  // 1 s at 0.02
                                           StepCase{1.0 / 60, 0.25f, 60, 12}, // 0.25 s
                                           StepCase{1.0 / 60, 0.0f, 60, 0},   // paused
                                           StepCase{0.05, 1.0f, 4, 10},       // 2.5 steps a frame
                                           StepCase{2.0, 1.0f, 1, 8}));       // long frame: capped

struct WaitCase {
    float scale;
    double gameWait, realWait;
    int gameFrames, realFrames; // frames until each resumes (-1: never within 200)
};

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, GameAndRealSecondsUnderTimeScale) {
    const auto& c = GetParam();
    World w;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    Time::SetTimeScale(c.scale);
    int frame = 0, gameAt = -1, realAt = -1;
    // The lambda captures nothing and takes what it needs as parameters. Parameters are kept in
    // the coroutine's own frame, while the lambda object is a temporary that is gone after this
    // statement, so captures would dangle at the first resume.
    host.StartRoutine([](double s, int& at, int& f) -> Routine {
        co_await WaitForSeconds(s);
        at = f;
    }(c.gameWait, gameAt, frame));
    host.StartRoutine([](double s, int& at, int& f) -> Routine {
        co_await WaitForRealSeconds(s);
        at = f;
    }(c.realWait, realAt, frame));
    // The loop variable is the same frame the routines hold by reference, so each one records the
    // number of the frame that resumed it. A wait that never ends leaves the initial -1.
    for (frame = 1; frame <= 200; ++frame)
        w.Frame(0.1);
    EXPECT_EQ(gameAt, c.gameFrames);
    EXPECT_EQ(realAt, c.realFrames);
}

// With frames of 0.1 s, a real wait of 0.5 s ends on frame 5 at any scale. At scale 0.25 a frame
// adds 0.025 s of game time, so the game wait takes 20 frames; at scale 0 it never ends.
INSTANTIATE_TEST_SUITE_P(Table, RoutineWaits,
                         ::testing::Values(WaitCase{1.0f, 0.5, 0.5, 5, 5}, WaitCase{0.25f, 0.5, 0.5, 20, 5},
                                           WaitCase{0.0f, 0.5, 0.5, -1, 5}));

TEST(Routines, RunAtOnceUntilFirstWaitThenOncePerFrame) {
    World w;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    std::vector<int> seen;
    host.StartRoutine([](std::vector<int>& out) -> Routine {
        out.push_back(0);
        co_await NextFrame();
        out.push_back(1);
        co_await NextFrame();
        out.push_back(2);
    }(seen));
    // The part before the first wait has run inside StartRoutine, with no frame played yet.
    EXPECT_EQ(seen, (std::vector<int>{0}));
    w.Frame(0.016);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    w.Frame(0.016);
    // The routine ended in the frame before; this extra one shows that it is not resumed again.
    w.Frame(0.016);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Routines, PredicateFixedStepAndNestedRoutine) {
    World w;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    bool flag = false, afterFlag = false, afterChild = false;
    int fixedResumes = 0;
    host.StartRoutine([](bool& f, bool& after) -> Routine {
        // The predicate refers through f to the test's own flag, so setting flag between frames is
        // seen at the next check.
        co_await WaitUntil([&f] { return f; });
        after = true;
    }(flag, afterFlag));
    host.StartRoutine([](int& n) -> Routine {
        // Has no end of its own; it stays suspended until its owner or the World goes away.
        for (;;) {
            co_await WaitForFixedStep();
            ++n;
        }
    }(fixedResumes));
    auto child = [](double s) -> Routine { co_await WaitForSeconds(s); };
    host.StartRoutine([](auto makeChild, bool& done) -> Routine {
        // Awaiting another routine holds this one until the child has finished.
        co_await makeChild(0.1);
        done = true;
    }(child, afterChild));
    for (int i = 0; i < 3; ++i)
        w.Frame(0.02);
    EXPECT_FALSE(afterFlag);
    flag = true;
    w.Frame(0.02);
    EXPECT_TRUE(afterFlag);
    // Four frames of 0.02 s at a step of 0.02 s give one fixed step, and so one resume, each.
    EXPECT_EQ(fixedResumes, 4);
    // The child's 0.1 s takes about five frames of 0.02 s. Seven in all leave room for rounding
    // and for the parent to resume.
    for (int i = 0; i < 3; ++i)
        w.Frame(0.02);
    EXPECT_TRUE(afterChild);
}

TEST(Routines, StopWhenObjectIsDeactivatedOrDestroyed) {
    World w;
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B");
    auto& ha = a.AddComponent<Host>();
    auto& hb = b.AddComponent<Host>();
    int ticksA = 0, ticksB = 0;
    // Captures nothing, so the one lambda can start several routines, each counting into the
    // variable it is given.
    auto ticker = [](int& n) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++n;
        }
    };
    ha.StartRoutine(ticker(ticksA));
    hb.StartRoutine(ticker(ticksB));
    w.Frame(0.02);
    a.SetActive(false);
    // Destruction waits for the end of the next frame, which is why B ticks once more while A,
    // switched off at once, does not.
    Destroy(b);
    w.Frame(0.02);
    w.Frame(0.02);
    a.SetActive(true); // routines do not come back on reactivation
    w.Frame(0.02);
    EXPECT_EQ(ticksA, 1);
    EXPECT_EQ(ticksB, 2); // B lives to the end of the frame it was destroyed in
    EXPECT_EQ(w.routineCount(), 0u);
    // An inactive behaviour cannot start one.
    a.SetActive(false);
    EXPECT_FALSE(ha.StartRoutine(ticker(ticksA)));
}

TEST(Transforms, ParentingKeepsOrResetsWorldPose) {
    World w;
    auto& p = GameObject::Create("P");
    auto& c = GameObject::Create("C");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetEulerAngles({0, 90, 0});
    p.transform().SetLocalScale({2, 2, 2});
    c.transform().SetPosition({0, 0, 5});
    // Passing true keeps the world pose, so the local values must absorb the parent's: under a
    // scale of 2 the child's local scale becomes 0.5 and its lossyScale stays 1.
    c.transform().SetParent(&p.transform(), true);
    auto near = [](Vector3 a, Vector3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(c.transform().position(), {0, 0, 5}));
    EXPECT_TRUE(near(c.transform().lossyScale(), {1, 1, 1}));
    c.transform().SetParent(nullptr);
    c.transform().SetLocalPosition({0, 0, 1});
    // Passing false keeps the local numbers as they are, so the child jumps to wherever they lead
    // under the new parent.
    c.transform().SetParent(&p.transform(), false);
    // Local (0,0,1) under a parent turned 90° about y and scaled 2 lands 2 units along +x.
    EXPECT_TRUE(near(c.transform().position(), {12, 0, 0}));
    EXPECT_TRUE(near(p.transform().forward(), {1, 0, 0}));
    // The way back undoes each step: (12,0,0) less the parent's (10,0,0) is (2,0,0), turned back
    // it is (0,0,2), and divided by the scale it is (0,0,1).
    EXPECT_TRUE(near(p.transform().InverseTransformPoint(c.transform().position()), {0, 0, 1}));
    EXPECT_EQ(p.transform().Find("C"), &c.transform());
    EXPECT_EQ(c.Path(), "/P/C");
}

TEST(Transforms, EulerAnglesApplyZThenXThenY) {
    Quaternion q = math::Euler(30, 45, 60);
    // In a quaternion product the rightmost factor acts first, so this reads as z by 60, then x by
    // 30, then y by 45.
    Quaternion manual =
        math::AngleAxis(45, math::kUp) * math::AngleAxis(30, math::kRight) * math::AngleAxis(60, math::kForward);
    EXPECT_LT(math::Angle(q, manual), 1e-3f);
    // Rotations are compared instead of angles, because different triples can describe the same
    // rotation; 350 degrees may come back as -10, for example.
    for (Vector3 e : {Vector3(30, 45, 60), Vector3(350, 10, 200), Vector3(0, 270, 0), Vector3(80, 0, 5)}) {
        Vector3 back = math::ToEuler(math::Euler(e));
        EXPECT_LT(math::Angle(math::Euler(back), math::Euler(e)), 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
    // For small angles like these the numbers themselves have to come back.
    EXPECT_LT(glm::length(math::ToEuler(math::Euler(10, 20, 30)) - Vector3(10, 20, 30)), 1e-3f);
    Quaternion look = math::LookRotation({1, 0, 0});
    EXPECT_LT(glm::length(look * math::kForward - Vector3(1, 0, 0)), 1e-5f);
    // Turning to face +x must not add any roll, so up stays up.
    EXPECT_LT(glm::length(look * math::kUp - Vector3(0, 1, 0)), 1e-5f);
}

} // namespace
