// Lifecycle order of components, including mid-frame activation changes and run-time adds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Shared record of callbacks in the order they ran. It outlives each test, so every test that
// compares it whole clears it first, and scripts add "--" to separate phases.
std::vector<std::string> g_log;

// Records each lifecycle callback as "<tag>.<callback>", so a whole frame can be compared as one
// list of strings.
struct Counter : Behaviour {
    SPOKES_COMPONENT(Counter)
public:
    std::string tag = "C";
    // Lets a test act in the middle of a frame. A hook meant to run once sets this to nullptr as
    // its last statement, because that assignment destroys the lambda that is running, captures
    // included.
    std::function<void(Counter&)> onUpdate;
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void FixedUpdate() override { g_log.push_back(tag + ".FixedUpdate"); }
    void Update() override {
        g_log.push_back(tag + ".Update");
        // Runs after "Update" is recorded, so whatever the hook triggers appears later in the log
        // than the update that caused it.
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

// One frame of 0.02 s: exactly one fixed step.
void Step(World& w) { w.Frame(0.02); }

using Strings = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // GameObject::Create takes no world, yet its objects land in this one, so the World has to
    // exist before a test creates any.
    World world;
};

TEST_F(Lifecycle, FullOrderForAnActiveObject) {
    // Awake runs inside AddComponent; a fresh component has no tag yet, so name it first.
    auto& go = GameObject::Create("A");
    auto c = std::make_unique<Counter>();
    c->tag = "A";
    go.AddComponent(std::move(c));
    Step(world);
    // Called between frames, yet the object still gets a full second frame before it is disabled
    // and destroyed, because Destroy only takes effect at the end of a frame.
    Destroy(go);
    Step(world);
    // Start appears once, in the first frame, ahead of FixedUpdate; the second frame goes straight
    // to FixedUpdate.
    EXPECT_EQ(g_log, (Strings{"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate",
                              "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(world.objects().size(), 0u);
}

// One row of the table: the script drives a fresh world and the log must then equal expected. The
// name holds spaces, so it is used only in failure messages, while the test ids are case0, case1
// and so on.
struct Case {
    const char* name;
    std::function<void(World&)> script;
    Strings expected;
};

class LifecycleCases : public ::testing::TestWithParam<Case> {};

TEST_P(LifecycleCases, Order) {
    g_log.clear();
    // Each row gets its own World, built before the script runs, so no object carries over from
    // the row before.
    World world;
    GetParam().script(world);
    EXPECT_EQ(g_log, GetParam().expected) << GetParam().name;
}

// Sets the tag before AddComponent, because Awake may run inside that call and would otherwise log
// the default "C". The returned pointer does not own the component; the object does, so it is good
// only until that is destroyed.
auto MakeNamed(const std::string& tag, GameObject& go) {
    auto c = std::make_unique<Counter>();
    c->tag = tag;
    return static_cast<Counter*>(&go.AddComponent(std::move(c)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LifecycleCases,
    ::testing::Values(Case{"added to an inactive object waits for activation",
                           [](World& w) {
                               auto& go = GameObject::Create("X");
                               // Deactivated before the component is added, so that AddComponent
                               // has no reason to call Awake.
                               go.SetActive(false);
                               MakeNamed("X", go);
                               Step(w);
                               // Nothing may come before this marker: the first Step must leave
                               // the inactive object untouched.
                               g_log.push_back("--");
                               go.SetActive(true);
                               Step(w);
                           },
                           {"--", "X.Awake", "X.OnEnable", "X.Start", "X.FixedUpdate", "X.Update", "X.LateUpdate"}},
                      Case{"a disabled component awakes but neither enables nor starts",
                           [](World& w) {
                               auto& go = GameObject::Create("D");
                               go.SetActive(false);
                               auto* c = MakeNamed("D", go);
                               // Disabled while its object is still inactive, so the activation
                               // below gives Awake only; OnEnable and Start wait for
                               // SetEnabled(true).
                               c->SetEnabled(false);
                               go.SetActive(true);
                               Step(w);
                               g_log.push_back("--");
                               c->SetEnabled(true);
                               Step(w);
                           },
                           {"D.Awake", "--", "D.OnEnable", "D.Start", "D.FixedUpdate", "D.Update", "D.LateUpdate"}},
                      Case{"deactivated by another behaviour mid-frame: disabled at once, no late update",
                           [](World& w) {
                               auto& a = GameObject::Create("A");
                               auto& b = GameObject::Create("B");
                               auto* ca = MakeNamed("A", a);
                               MakeNamed("B", b);
                               Step(w);
                               // Drops the start-up callbacks of the first frame, so the expected
                               // list covers just the frame in question.
                               g_log.clear();
                               // A's component was added first, so this runs before B's turn in
                               // the update pass. B has already had its FixedUpdate, but now loses
                               // both Update and LateUpdate.
                               ca->onUpdate = [&b](Counter&) { b.SetActive(false); };
                               Step(w);
                           },
                           {"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable", "A.LateUpdate"}},
                      Case{"activated mid-frame: enabled at once, starts and updates next frame",
                           [](World& w) {
                               auto& a = GameObject::Create("A");
                               auto& b = GameObject::Create("B");
                               b.SetActive(false);
                               MakeNamed("B", b);
                               auto* ca = MakeNamed("A", a);
                               Step(w);
                               g_log.clear();
                               ca->onUpdate = [&b](Counter& self) {
                                   // B has not started yet, so it takes no further part in this
                                   // frame, not even LateUpdate, though Awake and OnEnable run
                                   // inside this call.
                                   b.SetActive(true);
                                   self.onUpdate = nullptr;
                               };
                               Step(w);
                               Step(w);
                           },
                           // B's component was created first, so B runs first in every pass.
                           {"A.FixedUpdate", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate", "B.Start",
                            "B.FixedUpdate", "A.FixedUpdate", "B.Update", "A.Update", "B.LateUpdate", "A.LateUpdate"}},
                      Case{"component added during update: awake and enable now, start next frame",
                           [](World& w) {
                               auto& a = GameObject::Create("A");
                               auto* ca = MakeNamed("A", a);
                               Step(w);
                               g_log.clear();
                               ca->onUpdate = [](Counter& self) {
                                   // Adds a component while the update pass is still going on. N
                                   // wakes and enables here, but joins neither the rest of this
                                   // pass nor LateUpdate; its Start comes first in the next frame.
                                   MakeNamed("N", self.gameObject());
                                   self.onUpdate = nullptr;
                               };
                               Step(w);
                               Step(w);
                           },
                           {"A.FixedUpdate", "A.Update", "N.Awake", "N.OnEnable", "A.LateUpdate", "N.Start",
                            "A.FixedUpdate", "N.FixedUpdate", "A.Update", "N.Update", "A.LateUpdate", "N.LateUpdate"}},
                      Case{"parent deactivation disables children; reactivation re-enables without a second awake",
                           [](World&) {
                               auto& p = GameObject::Create("P");
                               auto& c = GameObject::Create("K");
                               // Parented before any component exists, so both objects wake
                               // normally and only the later SetActive calls exercise the
                               // hierarchy.
                               c.transform().SetParent(&p.transform());
                               MakeNamed("P", p);
                               MakeNamed("K", c);
                               p.SetActive(false);
                               // The child's own flag stays true and only its effective state
                               // changes, which is how it comes back when the parent does. No
                               // frame is run in this case, so no Start is logged.
                               EXPECT_FALSE(c.activeInHierarchy());
                               EXPECT_TRUE(c.activeSelf());
                               p.SetActive(true);
                           },
                           {"P.Awake", "P.OnEnable", "K.Awake", "K.OnEnable", "P.OnDisable", "K.OnDisable",
                            "P.OnEnable", "K.OnEnable"}},
                      Case{"destroy is deferred to the end of the frame; DestroyImmediate is not",
                           [](World& w) {
                               auto& a = GameObject::Create("A");
                               auto& b = GameObject::Create("B");
                               auto* ca = MakeNamed("A", a);
                               MakeNamed("B", b);
                               Step(w);
                               g_log.clear();
                               ca->onUpdate = [&b](Counter& self) {
                                   // Only marks A for removal: it still gets its LateUpdate and is
                                   // disabled and destroyed after it.
                                   Destroy(self.gameObject());
                                   // B is torn down within this call, before its own Update in the
                                   // same pass, and the reference must not be used afterwards.
                                   DestroyImmediate(b);
                                   self.onUpdate = nullptr;
                               };
                               Step(w);
                           },
                           {"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable", "B.OnDestroy", "A.LateUpdate",
                            "A.OnDisable", "A.OnDestroy"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Lifecycle, ExceptionIsLoggedWithPathAndFrameGoesOn) {
    std::vector<std::string> errors;
    int sink = Log::AddSink([&](LogLevel l, std::string_view, std::string_view t) {
        // Keeps only errors, so lines of other levels logged during the frame cannot upset the
        // count.
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    auto& parent = GameObject::Create("Root");
    auto& child = GameObject::Create("Thrower");
    child.transform().SetParent(&parent.transform());
    auto* bad = MakeNamed("T", child);
    // Throws after Counter has recorded "T.Update", from inside the world's update pass.
    bad->onUpdate = [](Counter&) { throw std::runtime_error("boom"); };
    // Created after the thrower and therefore updated after it, so its callbacks show whether the
    // frame went on.
    MakeNamed("After", GameObject::Create("Other"));
    Step(world);
    // Removed before the assertions: a failing ASSERT returns at once, and the sink would be left
    // pointing at a destroyed vector.
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    // The message has to carry the full path from the root, since the object's name alone may not
    // be unique.
    EXPECT_NE(errors[0].find("/Root/Thrower"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "After.LateUpdate"), g_log.end());
}

TEST_F(Lifecycle, FindAndGetComponentAcrossHierarchy) {
    auto& p = GameObject::Create("P");
    auto& c = GameObject::Create("C");
    c.transform().SetParent(&p.transform());
    auto* pc = MakeNamed("P", p);
    auto* cc = MakeNamed("C", c);
    // The search upwards begins with the object itself, so C finds its own component and not its
    // parent's; the search downwards below does the same for P.
    EXPECT_EQ(c.GetComponentInParent<Counter>(), cc);
    EXPECT_EQ(p.GetComponentInChildren<Counter>(), pc);
    std::vector<Counter*> all;
    p.GetComponentsInChildren(all);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(world.FindObjectOfType<Counter>(), pc);
    // Turns off C as well through the hierarchy, so the plain lookup finds nothing.
    p.SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Counter>(), nullptr);
    // Passing true includes inactive objects, and P's component, created first, is again the one
    // found.
    EXPECT_EQ(world.FindObjectOfType<Counter>(true), pc);
    Ref<Counter> ref(cc);
    DestroyImmediate(c);
    // The reference notices that its target is gone, whereas the raw pointer cc now dangles.
    EXPECT_FALSE(ref);
}

} // namespace
