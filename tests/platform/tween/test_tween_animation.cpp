// TweenAnimation: set up from scene data, played, rewound, completed, reversed and played by id.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/tween/TweenComponents.h"
#include "platform/tween/TweenSystem.h"

using namespace engine;

namespace {

// Stands in for a UI canvas group: a value only another module knows how to reach.
struct Panel : Behaviour {
    SPOKES_COMPONENT(Panel)
public:
    float alpha = 1;
};

// Each test gets its own World, with the component types registered and a binder in place that
// teaches TweenAnimation to fade a Panel. Load builds a scene from text, Frames advances it and
// Anim picks one animation out of it.
class TweenAnimations : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTweenComponents(ComponentRegistry::Instance());
        ComponentRegistry::Instance().Register<Panel>();
        // Binders are held by the TweenAnimation class rather than by this fixture, so the
        // returned number is kept for TearDown to remove this one before the next test adds its
        // own.
        binder = TweenAnimation::AddBinder(
            [](GameObject& go, TweenAnimation::Type type, const std::string&, TweenBinding& out) {
                auto* p = go.GetComponent<Panel>();
                // Returning false declines the request: this binder takes only fades, and only on
                // objects that carry a Panel.
                if (!p || type != TweenAnimation::Type::Fade) return false;
                // Getter and setter hold a raw pointer to the Panel, so they are usable only as
                // long as that component exists.
                out.getFloat = [p] { return p->alpha; };
                out.setFloat = [p](float a) { p->alpha = a; };
                out.owner = p;
                return true;
            });
    }
    void TearDown() override { TweenAnimation::RemoveBinder(binder); }

    // Reads a scene from JSON text; "" on success, else the load error.
    std::string Load(const std::string& text) {
        // SavesWhatItRead looks the scene up again by this name, so the two have to match.
        Scene* scene = world.scenes().CreateScene("case");
        std::vector<GameObject*> created;
        std::string error;
        if (!SceneFile::ReadJson(Json::parse(text), "case.json", *scene, created, error)) {
            // A failed read may already have created objects; they are discarded here instead of
            // going through FinishConstruction.
            world.DiscardConstruction(created);
            return error;
        }
        world.FinishConstruction(created);
        return "";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(0.25);
    }
    // One object can carry several animations, as Rig does, so the id tells them apart. Gives null
    // when no id matches, but the object itself must exist because the result of Find is used
    // unchecked.
    TweenAnimation* Anim(const std::string& object, const std::string& id) {
        std::vector<TweenAnimation*> all;
        world.Find(object)->GetComponents<TweenAnimation>(all);
        for (auto* a : all)
            if (a->id == id) return a;
        return nullptr;
    }

    World world;
    int binder = 0;
};

// The numbers suit quarter-second frames: End moves one unit per frame, Spin turns 90 degrees over
// four frames, and Hide changes alpha by 0.25 per frame. Only End switches autoPlay off, so Spin
// and Hide run as soon as the scene does.
const char* kRig = R"({"objects": [
  {"id": "rig", "name": "Rig", "components": [
    {"type": "TweenAnimation", "animationType": "LocalMove", "endValue": [0, 0, -4], "duration": 1,
     "ease": "Linear", "id": "End", "autoPlay": false},
    {"type": "TweenAnimation", "animationType": "LocalRotate", "endValue": [0, 360, 0], "duration": 4,
     "ease": "Linear", "loops": -1, "loopType": "Incremental", "rotateMode": "FastBeyond360", "id": "Spin"}
  ]},
  {"id": "panel", "name": "Panel", "components": [
    {"type": "Panel"},
    {"type": "TweenAnimation", "animationType": "Fade", "endFloat": 0, "duration": 1, "ease": "Linear",
     "timeMode": "Real", "id": "Hide"}
  ]}
]})";

TEST_F(TweenAnimations, PlayedByIdCompletedReversedAndRewound) {
    ASSERT_EQ(Load(kRig), "");
    Transform& rig = world.Find("Rig")->transform();
    TweenAnimation* end = Anim("Rig", "End");
    TweenAnimation* spin = Anim("Rig", "Spin");
    ASSERT_TRUE(end && spin);
    Frames(2);
    EXPECT_FALSE(end->IsPlaying()); // not auto-played
    EXPECT_TRUE(spin->IsPlaying());
    EXPECT_EQ(rig.localPosition(), Vector3(0, 0, 0));

    end->PlayById("End");
    Frames(2);
    // Two frames are half of the one-second move, so z is halfway to -4.
    EXPECT_FLOAT_EQ(rig.localPosition().z, -2);
    EXPECT_TRUE(end->IsPlaying());
    end->Complete();
    EXPECT_FLOAT_EQ(rig.localPosition().z, -4);
    EXPECT_FALSE(end->IsPlaying());

    // Runs on from the completed end, so one frame takes z from -4 to -3. This needs the tween to
    // survive its own completion.
    end->PlayBackwards();
    Frames(1);
    EXPECT_FLOAT_EQ(rig.localPosition().z, -3);
    end->Rewind();
    EXPECT_FLOAT_EQ(rig.localPosition().z, 0);
    EXPECT_FALSE(end->IsPlaying());

    end->PlayForward(); // still usable after all that
    Frames(4);
    EXPECT_FLOAT_EQ(rig.localPosition().z, -4);
    EXPECT_TRUE(spin->IsPlaying()); // the other animation on the object was never touched
}

// Hide plays by itself from the first frame: two frames take alpha from 1 to 0.5, and one frame
// backwards returns it to 0.75.
TEST_F(TweenAnimations, ValueKindsFromOtherModulesGoThroughBinders) {
    ASSERT_EQ(Load(kRig), "");
    auto* panel = world.Find("Panel")->GetComponent<Panel>();
    Time::SetTimeScale(0); // real-time animation: runs anyway
    Frames(2);
    EXPECT_FLOAT_EQ(panel->alpha, 0.5f);
    Anim("Panel", "Hide")->PlayBackwards();
    Frames(1);
    EXPECT_FLOAT_EQ(panel->alpha, 0.75f);
}

TEST_F(TweenAnimations, NothingToAnimateIsReportedAndHarmless) {
    std::vector<std::string> warnings;
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    // No binder here accepts this animation: the fixture's own one declines because the type is
    // Float and the object has no Panel. Loading still succeeds, and the problem shows up only as
    // a warning.
    ASSERT_EQ(Load(R"({"objects": [{"id": "a", "name": "Bare", "components": [
        {"type": "TweenAnimation", "animationType": "Float", "property": "_Exposure", "endFloat": 2}]}]})"),
              "");
    Log::RemoveSink(sink);
    // One warning is expected, naming both the object and the property so that the scene's author
    // can find the entry.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("/Bare"), std::string::npos);
    EXPECT_NE(warnings[0].find("_Exposure"), std::string::npos);
    auto* a = world.Find("Bare")->GetComponent<TweenAnimation>();
    // With nothing bound there is no value to drive, so these calls must do nothing and leave the
    // animation not playing.
    a->Play();
    a->Complete();
    Frames(1);
    EXPECT_FALSE(a->IsPlaying());
}

// `json` is a single member spliced into an otherwise valid component, and `field` is the text the
// load error has to contain.
struct BadCase {
    const char* name;
    const char* field;
    const char* json;
};

class BadAnimationData : public TweenAnimations, public ::testing::WithParamInterface<BadCase> {};

// Load returns an empty string on success, which cannot contain the field name, so this one check
// covers both the refusal and its message.
TEST_P(BadAnimationData, RefusedNamingTheField) {
    std::string doc =
        std::string(R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "TweenAnimation", )") +
        GetParam().json + "}]}]}";
    std::string err = Load(doc);
    EXPECT_NE(err.find(GetParam().field), std::string::npos) << err;
}

// The first three rows give a string that is not a known name for the field; the last gives a
// string where a number belongs.
INSTANTIATE_TEST_SUITE_P(Table, BadAnimationData,
                         ::testing::Values(BadCase{"Ease", "ease", R"("ease": "Wobbly")"},
                                           BadCase{"Kind", "animationType", R"("animationType": "Spin")"},
                                           BadCase{"Loops", "loopType", R"("loopType": "Twice")"},
                                           BadCase{"Duration", "duration", R"("duration": "long")"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenAnimations, SavesWhatItRead) {
    ASSERT_EQ(Load(kRig), "");
    Json out;
    std::string error;
    ASSERT_TRUE(SceneFile::Write(*world.scenes().GetSceneByName("case"), out, error)) << error;
    // Index 1 is Spin, the second component of the first object in kRig, so the writer has to keep
    // objects and components in the order they were read.
    const Json& spin = out["objects"][0]["components"][1];
    EXPECT_EQ(spin["animationType"], "LocalRotate");
    EXPECT_EQ(spin["ease"], "Linear");
    EXPECT_EQ(spin["loopType"], "Incremental");
    EXPECT_EQ(spin["rotateMode"], "FastBeyond360");
    EXPECT_EQ(spin["loops"], -1);
}

TEST_F(TweenAnimations, DestroyedAnimationStopsItsTween) {
    ASSERT_EQ(Load(kRig), "");
    // Other animations from the rig are active too, so the test compares with the count before
    // destruction instead of expecting zero.
    size_t before = Tweens().activeCount();
    DestroyImmediate(*Anim("Rig", "Spin"));
    // The frame gives the system a pass in which to drop the tween, so removal need not be
    // immediate.
    Frames(1);
    EXPECT_EQ(Tweens().activeCount(), before - 1);
}

} // namespace
