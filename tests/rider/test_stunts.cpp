// Stunts: choice by height, one trick at a time, the animated rig restored exactly, and slow motion.
#include <algorithm>

#include "RiderScene.h"
#include "flow/TimeScaleController.h"

using namespace engine;

namespace {

using Stunt = StuntController::Stunt;

// Each stunt names the animator state "Spin" and has a duration of 1, the time of the last keys in
// MakeRig's tracks. Waiting 0.5 therefore lands mid-trick, and 0.6 more (1.1 in all) lands just
// past the end.
Stunt MakeStunt(const char* name, float minHeight, bool hands = false, bool bodyOnHandle = false) {
    Stunt s;
    s.name = name;
    s.animStateName = "Spin";
    s.minHeight = minHeight;
    s.duration = 1;
    s.canAnimateHands = hands;
    s.isBodyChildOfHandle = bodyOnHandle;
    return s;
}

// MakeRig builds a small bicycle hierarchy with a StuntController wired to it. The tests then fire
// EventManager::DoFirePerformStunt with a height and read the result from the controller, the
// transforms or the counted events.
class Stunts : public RiderScene {
protected:
    struct Rig {
        StuntController* stunts;
        Transform *bikeParent, *handle, *hand, *finger, *handleParent, *bodyParent, *body, *camera;
    };
    // Parents the node before setting its position and angles, so both are offsets from the
    // parent. The paths used by the animator tracks depend on these names.
    Transform& Node(const std::string& name, Transform* parent, const Vector3& local, const Vector3& euler = {}) {
        GameObject& go = GameObject::Create(name);
        if (parent) go.transform().SetParent(parent, false);
        go.transform().SetLocalPosition(local);
        go.transform().SetLocalEulerAngles(euler);
        return go.transform();
    }
    // The trick state turns the two carrier nodes, and the hands' own animator bends the finger.
    Rig MakeRig(std::vector<Stunt> list) {
        Rig r{};
        // The root carries the bike's animator, so its track paths start at BikeParent. The camera
        // hangs directly under the root and is outside the turning carriers.
        Transform& root = Node("Bicycle", nullptr, {0, 1, 0});
        r.bikeParent = &Node("BikeParent", &root, {0, 0, 0});
        r.handle = &Node("Handle", r.bikeParent, {0, 0.6f, 0.6f}, {0, 10, 0});
        r.hand = &Node("Hand", r.handle, {0.2f, 0.1f, 0}, {5, 0, 0});
        r.finger = &Node("Finger", r.hand, {0.05f, 0, 0.05f}, {0, 0, 15});
        // HandleParent and BodyParent sit at the same positions as Handle and Body but without
        // their rotations (10 degrees about y and 3 about x). A restore that took over the
        // carrier's pose would therefore fail the angle check.
        r.handleParent = &Node("HandleParent", r.bikeParent, {0, 0.6f, 0.6f});
        r.bodyParent = &Node("BodyParent", r.bikeParent, {0, 0.8f, -0.2f});
        r.body = &Node("Body", r.bikeParent, {0, 0.8f, -0.2f}, {3, 0, 0});
        r.camera = &Node("Camera", &root, {0, 1.4f, 0}, {2, 0, 0});
        AnimatorState spin;
        spin.name = "Spin";
        spin.tracks.push_back(
            {"BikeParent/HandleParent", TrackProperty::LocalRotation, {{0, {0, 0, 0}}, {1, {0, 90, 0}}}});
        spin.tracks.push_back(
            {"BikeParent/BodyParent", TrackProperty::LocalRotation, {{0, {0, 0, 0}}, {1, {-90, 0, 0}}}});
        auto& bikeAnim = root.gameObject().AddComponent<Animator>();
        bikeAnim.AddState(spin);
        // The animator starts disabled, so finding it enabled after a request shows that the
        // controller switched it on.
        bikeAnim.SetEnabled(false);
        AnimatorState wave;
        // The name matches the bike's state because a Stunt has a single animStateName. This
        // animator sits on the hand itself, so the finger's path is just "Finger".
        wave.name = "Spin";
        // A trick's clip ends on the rest pose: the animator keeps holding its last frame.
        wave.tracks.push_back(
            {"Finger", TrackProperty::LocalRotation, {{0, {0, 0, 15}}, {0.5f, {0, 0, 90}}, {1, {0, 0, 15}}}});
        r.hand->gameObject().AddComponent<Animator>().AddState(wave);

        r.stunts = &GameObject::Create("Rider").AddComponent<StuntController>();
        // These references are assigned after AddComponent returns, so anything the controller
        // does while being added runs without them. The tests that fire a stunt run one frame
        // first.
        r.stunts->bikeParent.Reset(r.bikeParent);
        r.stunts->bikeAnimator.Reset(&bikeAnim);
        r.stunts->firstPersonCam.Reset(r.camera);
        r.stunts->handle.Reset(r.handle);
        r.stunts->HandleParent.Reset(r.handleParent);
        r.stunts->hand.Reset(r.hand);
        r.stunts->bodyParent.Reset(r.bodyParent);
        r.stunts->body.Reset(r.body);
        // The list keeps the order it was given. A test that passes tricks out of height order
        // must call SortByHeightInDescendingOrder itself.
        r.stunts->stunts = std::move(list);
        return r;
    }
};

struct HeightCase {
    float height;
    const char* played; // "" for none
};

class StuntChoice : public Stunts, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(StuntChoice, TakesTheMostDemandingTrickTheHeightAllows) {
    // The heights are deliberately out of order; sorting gives 12, 8, 5. A height of 10 then fails
    // the 12 and takes "Eight", although "Five" would also be allowed.
    Rig rig = MakeRig({MakeStunt("Eight", 8), MakeStunt("Five", 5), MakeStunt("Twelve", 12)});
    rig.stunts->SortByHeightInDescendingOrder();
    Frames(1);
    // This is the lowest minHeight in the list, and the limit under which the 4.9 case plays
    // nothing.
    EXPECT_FLOAT_EQ(rig.stunts->GetMinimumHeight(), 5);
    EventManager::DoFirePerformStunt(GetParam().height);
    // An empty string starts with its terminating zero, so this is false for the cases where no
    // trick may play. The current stunt's name is not checked for those.
    bool expected = *GetParam().played != 0;
    EXPECT_EQ(rig.stunts->isPlayingStunt, expected);
    if (expected) {
        EXPECT_EQ(rig.stunts->currentStunt.name, GetParam().played);
    }
}

// 5 and 12 equal a trick's minHeight and still select it, so the limit is inclusive; 4.9 falls
// just short of the lowest one.
INSTANTIATE_TEST_SUITE_P(Heights, StuntChoice,
                         ::testing::Values(HeightCase{10, "Eight"}, HeightCase{4.9f, ""}, HeightCase{30, "Twelve"},
                                           HeightCase{5, "Five"}, HeightCase{12, "Twelve"}));

TEST_F(Stunts, SortKeepsTheAuthoredOrderAmongEqualHeights) {
    // Two pairs share a height, with other entries between them. The sort must be stable: B12
    // stays ahead of E12, and A5 ahead of C5.
    Rig rig = MakeRig(
        {MakeStunt("A5", 5), MakeStunt("B12", 12), MakeStunt("C5", 5), MakeStunt("D8", 8), MakeStunt("E12", 12)});
    rig.stunts->SortByHeightInDescendingOrder();
    std::vector<std::string> names;
    for (auto& s : rig.stunts->stunts)
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B12", "E12", "D8", "A5", "C5"}));
}

TEST_F(Stunts, ASecondRequestDuringATrickChangesNothing) {
    // Already in descending order, so no sort is needed. Height 6 allows "Five" alone, while the
    // later 20 would choose "Twelve" if the request were accepted.
    Rig rig = MakeRig({MakeStunt("Twelve", 12), MakeStunt("Five", 5)});
    Frames(1);
    EventManager::DoFirePerformStunt(6);
    Seconds(0.5);
    EventManager::DoFirePerformStunt(20);
    EXPECT_EQ(rig.stunts->currentStunt.name, "Five");
    // 1.1 s after the first request the trick of length 1 is over. Had the second request
    // restarted it at 0.5, it would still be playing here.
    Seconds(0.6);
    EXPECT_FALSE(rig.stunts->isPlayingStunt);
    EXPECT_EQ(Count("stuntDone"), 1);
}

// The flags go to canAnimateHands and isBodyChildOfHandle, which decide where the hand and the
// body are parented during the trick.
struct RigCase {
    const char* name;
    bool hands, bodyOnHandle;
};

class StuntRig : public Stunts, public ::testing::WithParamInterface<RigCase> {};

TEST_P(StuntRig, CarriesTheRigDuringTheTrickAndRestoresItExactly) {
    const RigCase& k = GetParam();
    Rig rig = MakeRig({MakeStunt("Trick", 5, k.hands, k.bodyOnHandle)});
    Frames(1);
    struct Pose {
        Transform* t;
        Vector3 p;
        Quaternion q;
    };
    // Local poses are recorded, because the parts must return both to their old parents and to the
    // same offset under them. The handle comes first: before[0] is used for the spinning check
    // below.
    std::vector<Pose> before;
    for (Transform* t : {rig.handle, rig.body, rig.camera, rig.hand, rig.finger})
        before.push_back({t, t->localPosition(), t->localRotation()});

    EventManager::DoFirePerformStunt(6);
    // No frame runs between the request and these checks, so the reparenting has to happen inside
    // the event call itself.
    EXPECT_EQ(rig.handle->parent(), rig.handleParent);
    EXPECT_EQ(rig.body->parent(), k.bodyOnHandle ? rig.handleParent : rig.bodyParent);
    // With animated hands the hand leaves the handle for BikeParent, so the turning handle no
    // longer carries it; otherwise it stays a child of the handle.
    EXPECT_EQ(rig.hand->parent(), k.hands ? rig.bikeParent : rig.handle);
    EXPECT_TRUE(rig.stunts->bikeAnimator->enabled());
    Seconds(0.5);
    // The right-hand rotation is where the handle would point if it were still at rest under
    // BikeParent. Its carrier is halfway through a 90 degree turn, so 10 degrees is an easy
    // margin.
    EXPECT_GT(math::Angle(rig.handle->rotation(), rig.bikeParent->rotation() * before[0].q), 10.0f); // spinning
    Seconds(0.6);
    ASSERT_FALSE(rig.stunts->isPlayingStunt);
    EXPECT_EQ(rig.handle->parent(), rig.bikeParent);
    EXPECT_EQ(rig.body->parent(), rig.bikeParent);
    EXPECT_EQ(rig.hand->parent(), rig.handle);
    // The finger is compared too, although its parent never changes: the hand's clip bends it to
    // 90 degrees halfway and has to leave it back at 15.
    for (const Pose& pose : before) {
        EXPECT_NEAR(glm::distance(pose.t->localPosition(), pose.p), 0, 1e-4f) << pose.t->name();
        EXPECT_NEAR(math::Angle(pose.t->localRotation(), pose.q), 0, 0.05f) << pose.t->name();
    }
    EXPECT_TRUE(rig.stunts->bikeAnimator->enabled()); // stays on after a trick
    EXPECT_EQ(Count("stuntDone"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StuntRig,
                         ::testing::Values(RigCase{"Steering", false, false}, RigCase{"Hands", true, false},
                                           RigCase{"BodyOnHandle", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the tricks with a real TimeScaleController, so Time changes as in play, and records the
// scales passed to OnSetTimeScale in requests. Tests can check both the effect and the exact
// sequence asked for.
class StuntSlomo : public Stunts {
protected:
    void SetUp() override {
        Stunts::SetUp();
        GameObject::Create("TimeScale").AddComponent<TimeScaleController>();
        EventManager::OnSetTimeScale.Subscribe(
            decltype(EventManager::OnSetTimeScale)::Handler::Inline(this, [this](float t) { requests.push_back(t); }));
    }
    void TearDown() override {
        // Time's scale and fixed step are static and outlive the world, so a slowed value left
        // here would reach the next test.
        Time::SetTimeScale(1);
        Time::SetFixedDeltaTime(0.02f);
        Stunts::TearDown();
    }
    // A trick that slows to a quarter speed, with ramps of 0.2 at both ends. With a duration of 1,
    // an endFrame of 0.5 puts the speed-up inside the trick and 2.5 puts it after completion.
    static Stunt Slow(float endFrame) {
        Stunt s = MakeStunt("Slow", 5);
        s.useSlomo = true;
        s.timeScale = 0.25f;
        s.slomoStartFrame = 0.1f;
        s.slomoStartDuration = 0.2f;
        s.slomoEndFrame = endFrame;
        s.slomoEndDuration = 0.2f;
        return s;
    }
    // Plays one trick to its end; the lowest scale reached.
    float PlayOnce(Rig& rig) {
        // Starting at 1 means a play that never slows returns exactly 1, which the caller compares
        // without a tolerance.
        float lowest = 1;
        EventManager::DoFirePerformStunt(6);
        // Waits for the scale as well as the trick, since the speed-up may outlast it. The limit
        // of 600 frames keeps a scale stuck below 1 from hanging the test.
        for (int i = 0; i < 600 && (rig.stunts->isPlayingStunt || Time::timeScale() < 1); ++i) {
            Frames(1);
            lowest = std::min(lowest, Time::timeScale());
        }
        return lowest;
    }
    std::vector<float> requests;
};

TEST_F(StuntSlomo, SlowsTimeInAboutHalfThePlaysAndAlwaysEndsAtNormalSpeed) {
    Rig rig = MakeRig({Slow(0.5f)});
    Frames(1);
    int slowed = 0;
    for (int play = 0; play < 40; ++play) {
        float lowest = PlayOnce(rig);
        // A slowed play adds 1. The limit of 0.3 lies just above the target 0.25, so a ramp that
        // stops partway counts as neither outcome and fails the next check.
        slowed += lowest < 0.3f;
        EXPECT_TRUE(lowest < 0.3f || lowest == 1) << "a play either slows fully or not at all";
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    }
    // Slow motion is a matter of chance, so the count gets a wide band around the expected 20 of
    // 40. It still rules out a trick that always or never slows.
    EXPECT_GT(slowed, 10);
    EXPECT_LT(slowed, 30);
}

TEST_F(StuntSlomo, ATrickWithoutSlowMotionOnlyResetsTheScaleAtCompletion) {
    Rig rig = MakeRig({MakeStunt("Plain", 5)});
    Frames(1);
    for (int play = 0; play < 5; ++play)
        PlayOnce(rig);
    // Five plays give exactly five requests of 1, one for each completion; any extra ramp step
    // would make the vector longer.
    EXPECT_EQ(requests, std::vector<float>(5, 1.0f));
}

TEST_F(StuntSlomo, ASpeedUpAfterCompletionRampsFromOneToOne) {
    MakeRig({Slow(2.5f)});
    Frames(1);
    size_t atCompletion = 0;
    // Stores how many requests had been made when the stunt completed. The reset to 1 is already
    // among them, so it sits at index atCompletion - 1.
    EventManager::OnStuntComplete.Subscribe(
        decltype(EventManager::OnStuntComplete)::Handler::Inline(this, [&] { atCompletion = requests.size(); }));
    // Repeated because slow motion is random: at even odds, twelve plays without any have a chance
    // of 1 in 4096.
    for (int play = 0; play < 12; ++play) {
        requests.clear();
        EventManager::DoFirePerformStunt(6);
        // Long enough for the late speed-up at 2.5 and its 0.2 ramp to finish.
        Seconds(4);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        // The loop below starts at atCompletion - 1, which would wrap to a huge unsigned index if
        // nothing had been requested.
        ASSERT_GE(atCompletion, 1u);
        // The completion's own reset, then only the late ramp from 1 to 1.
        for (size_t i = atCompletion - 1; i < requests.size(); ++i)
            EXPECT_FLOAT_EQ(requests[i], 1.0f);
    }
}

} // namespace
