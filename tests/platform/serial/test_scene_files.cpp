// Scene files: round trips, template copies with overrides, copies of live trees, and load errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/Resources.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

enum class Mode { Slow, Fast };

// Has no base class: a Visit method is all the visitor needs to walk into it. Held in a vector,
// its fields get indexed paths in messages, such as stops[0].at.
struct Stop {
    std::string name;
    float at = 0;
    void Visit(FieldVisitor& v) { v("name", name)("at", at); }
};

// Carries one field of each kind the scene files handle here: number, integer, text, vector,
// colour, enum, references to an object and to a component, lists of plain values and of structs,
// and a template name. A field exists for the file only if Visit names it, and a key that Visit
// doesn't name is refused as an unknown field.
struct Mover : Behaviour {
    SPOKES_COMPONENT(Mover)
public:
    float speed = 1;
    int count = 0;
    std::string label;
    Vector3 offset{0, 0, 0};
    Color tint = Color::White();
    Mode mode = Mode::Slow;
    // In the file both references are written as the id of an object. For other, the component is
    // then looked up on that object, so an id whose object has no Mover is an error of its own,
    // apart from a dangling id.
    Ref<GameObject> target;
    Ref<Mover> other;
    std::vector<float> weights;
    std::vector<Stop> stops;
    PrefabRef spawn;
    // Left out of Visit on purpose of the tests: it counts Awake calls in this run, and a saved
    // value would both change the file and falsify the count.
    int awakes = 0;
    void Awake() override { ++awakes; }
    void Visit(FieldVisitor& v) override {
        v("speed", speed)("count", count)("label", label)("offset", offset)("tint", tint);
        // The file holds the name from this table, not the number. A text outside the table, such
        // as "Warp", is refused.
        v.Enum("mode", mode, {{Mode::Slow, "Slow"}, {Mode::Fast, "Fast"}});
        v("target", target)("other", other)("weights", weights)("stops", stops)("spawn", spawn);
    }
};

// Reads the whole file as it stands, line breaks included, so two results can be compared
// character by character. A file that can't be opened gives an empty string, which is why callers
// assert the save first.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any scene is read: files name their components by type, and an
        // unregistered name is an error.
        ComponentRegistry::Instance().Register<Mover>();
        Application::SetAssetsDir(std::string(SPOKES_SOURCE_DIR) + "/tests/data/serial");
        // The world's scene manager takes ownership in the next line. The raw pointer is kept only
        // to ask for file paths, and is valid as long as the manager holds this source.
        source = new FileSceneSource(Application::AssetsDir());
        world.scenes().SetSource(std::unique_ptr<SceneSource>(source));
        // The process id keeps test processes that run side by side out of each other's files.
        tmp = fs::temp_directory_path() / ("spokes-serial-" + std::to_string(::getpid()));
        fs::create_directories(tmp);
    }
    void TearDown() override { fs::remove_all(tmp); }

    // Loads a scene from JSON text written to a temp file; returns the error ("" on success).
    std::string LoadText(const std::string& text) {
        std::string path = (tmp / "case.json").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Read opens the same path.
        std::ofstream(path) << text;
        Scene* scene = world.scenes().CreateScene("case");
        std::vector<GameObject*> created;
        std::string error;
        // Read leaves the construction open and reports its objects through created. The caller
        // has to end it, by discarding them after a failure or finishing them after a success.
        bool ok = SceneFile::Read(path, *scene, created, error);
        if (!ok)
            world.DiscardConstruction(created);
        else
            world.FinishConstruction(created);
        // Runs on both paths, so the scene made for this text is gone before the result is
        // returned.
        world.scenes().UnloadScene(scene);
        return ok ? "" : error;
    }

    World world;
    FileSceneSource* source = nullptr;
    fs::path tmp;
};

// The comparison is exact, so Track.json has to stay in the very form that Save writes, down to
// spacing, key order and number format. Reformatting it by hand breaks this test.
TEST_F(SceneFiles, LoadThenSaveGivesTheIdenticalFile) {
    Scene* scene = world.scenes().LoadScene("Track");
    ASSERT_TRUE(scene);
    std::string error, out = (tmp / "Track.json").string();
    ASSERT_TRUE(SceneFile::Save(*scene, out, error)) << error;
    EXPECT_EQ(Slurp(out), Slurp(source->PathFor("Track")));
}

TEST_F(SceneFiles, FieldsReferencesAndTemplateOverridesArrive) {
    ASSERT_TRUE(world.scenes().LoadScene("Track"));
    GameObject* root = world.Find("Root");
    ASSERT_TRUE(root);
    auto* m = root->GetComponent<Mover>();
    EXPECT_FLOAT_EQ(m->speed, 0.1f);
    EXPECT_EQ(m->label, "hello \"track\"");
    EXPECT_EQ(m->mode, Mode::Fast);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->tag(), "Finish");
    ASSERT_EQ(m->stops.size(), 1u);
    EXPECT_FLOAT_EQ(m->stops[0].at, 1.5f);
    GameObject* gate = m->target.Get();
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->name(), "Gate");
    EXPECT_EQ(m->other.Get(), gate->GetComponent<Mover>());
    EXPECT_FALSE(gate->activeSelf());
    EXPECT_EQ(gate->GetComponent<Mover>()->awakes, 0); // inactive: not awake yet

    // This child comes from a template. The checks below tell apart the values that the scene
    // overrides and those that the template supplies.
    Transform* rider = root->transform().Find("Rider 1");
    ASSERT_TRUE(rider);
    auto* rm = rider->gameObject().GetComponent<Mover>();
    EXPECT_FLOAT_EQ(rm->speed, 9.0f);                        // overridden
    EXPECT_EQ(rm->target.Get()->name(), "Wheel");            // inner reference stays inside the copy
    EXPECT_EQ(rm->other.Get(), gate->GetComponent<Mover>()); // override points into the scene
    EXPECT_FALSE(rider->Find("Wheel")->gameObject().activeSelf());
    EXPECT_EQ(rm->awakes, 1);
}

TEST_F(SceneFiles, TemplateAndLiveCopies) {
    ASSERT_TRUE(world.scenes().LoadScene("Track"));
    // The same template is instantiated twice so that the two copies can be checked against each
    // other: each target has to be the copy's own first child, not the other's and not a shared
    // one.
    GameObject* a = Instantiate(PrefabRef{"Rider"}, Vector3(5, 0, 0), math::Identity());
    GameObject* b = Instantiate(PrefabRef{"Rider"});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().position(), Vector3(5, 0, 0));
    EXPECT_EQ(a->GetComponent<Mover>()->target.Get(), &a->transform().GetChild(0)->gameObject());
    EXPECT_EQ(b->GetComponent<Mover>()->target.Get(), &b->transform().GetChild(0)->gameObject());

    GameObject* root = world.Find("Root");
    GameObject& gate = *root->GetComponent<Mover>()->target.Get();
    // Copies the live objects, not the file, so it takes their present values. Gate lies inside
    // the copied tree, and the reference to it therefore moves to the new gate.
    GameObject* copy = Instantiate(*root);
    ASSERT_TRUE(copy);
    auto* cm = copy->GetComponent<Mover>();
    // Inside the tree the copy points at its own gate; the original's gate is untouched.
    EXPECT_NE(cm->target.Get(), &gate);
    EXPECT_EQ(cm->target.Get()->name(), "Gate");
    EXPECT_EQ(copy->transform().position(), root->transform().position());

    // A copy of a subtree keeps references that leave it and re-points those inside it.
    GameObject& riderObj = root->transform().Find("Rider 1")->gameObject();
    GameObject* riderCopy = Instantiate(riderObj);
    ASSERT_TRUE(riderCopy);
    auto* rcm = riderCopy->GetComponent<Mover>();
    // Gate lies outside the rider's subtree, so this reference still leads to the original, while
    // target, which lies inside, leads to the copy's own child.
    EXPECT_EQ(rcm->other.Get(), gate.GetComponent<Mover>());
    EXPECT_EQ(rcm->target.Get(), &riderCopy->transform().GetChild(0)->gameObject());
    // The template's speed was overridden in the scene. Getting 9 here shows that the copy was
    // made from the live rider and not from its template.
    EXPECT_FLOAT_EQ(rcm->speed, 9.0f);

    // Saving a scene with copies still round-trips: ids are made unique on the way out.
    std::string error, out = (tmp / "copies.json").string();
    ASSERT_TRUE(SceneFile::Save(*world.scenes().GetActiveScene(), out, error)) << error;
    Scene* again = world.scenes().CreateScene("again");
    std::vector<GameObject*> created;
    // Reading the saved file back also proves its ids distinct, since a duplicate id makes Read
    // fail.
    ASSERT_TRUE(SceneFile::Read(out, *again, created, error)) << error;
    world.FinishConstruction(created);
    std::string out2 = (tmp / "copies2.json").string();
    ASSERT_TRUE(SceneFile::Save(*again, out2, error)) << error;
    std::string t1 = Slurp(out), t2 = Slurp(out2);
    // Compares only from "objects" on, so what stands before it may differ between the two scenes.
    // Were the word absent, find would give npos and substr would throw, failing the test.
    EXPECT_EQ(t1.substr(t1.find("\"objects\"")), t2.substr(t2.find("\"objects\"")));
}

struct ErrorCase {
    const char* name;
    const char* text;
    const char* expected; // a piece of the message
};

// Joins the fixture with a parameter, so each table row runs as a test of its own with a fresh
// world and LoadText at hand.
class SceneFileErrors : public SceneFiles, public ::testing::WithParamInterface<ErrorCase> {};

// LoadText returns an empty string on success, so a text that is wrongly accepted fails the first
// two checks.
TEST_P(SceneFileErrors, NameFileObjectAndField) {
    std::string error = LoadText(GetParam().text);
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_NE(error.find("case.json"), std::string::npos) << error;
    EXPECT_EQ(world.FindObjectOfType<Mover>(true), nullptr); // nothing of a refused file survives
}

// Messages locate the fault by object path, component and field. For the nested row that is "/A
// [Mover].stops[0].at": object A, its Mover, the first stop, the field at. Rows with faults
// outside a component, such as a duplicate id, expect just the piece that names the trouble.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrors,
    ::testing::Values(
        ErrorCase{"malformed", R"({"objects": [ {"id": "a",, } ]})", "malformed JSON"},
        ErrorCase{"unknown type", R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Nope"}]}]})",
                  "/A: unknown component type 'Nope'"},
        ErrorCase{"unknown field",
                  R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Mover", "sped": 1}]}]})",
                  "/A [Mover].sped: unknown field"},
        ErrorCase{"wrong type",
                  R"({"objects": [{"id": "a", "name": "A", "children": [{"id": "b", "name": "B",
                      "components": [{"type": "Mover", "speed": "fast"}]}]}]})",
                  "/A/B [Mover].speed: expected a number"},
        ErrorCase{"nested wrong type",
                  R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Mover",
                      "stops": [{"name": "x", "at": true}]}]}]})",
                  "/A [Mover].stops[0].at: expected a number"},
        ErrorCase{"dangling",
                  R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Mover", "target": "ghost"}]}]})",
                  "/A [Mover].target: dangling reference 'ghost'"},
        ErrorCase{"missing component",
                  R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Mover", "other": "b"}]},
                                  {"id": "b", "name": "B"}]})",
                  "/A [Mover].other: object /B has no Mover"},
        ErrorCase{"bad enum",
                  R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Mover", "mode": "Warp"}]}]})",
                  "/A [Mover].mode: unknown value \"Warp\""},
        ErrorCase{"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "duplicate id 'a'"},
        ErrorCase{"missing id", R"({"objects": [{"name": "A"}]})", "needs an \"id\""},
        ErrorCase{"unknown layer", R"({"objects": [{"id": "a", "name": "A", "layer": "Lava"}]})", "/A: unknown layer"},
        ErrorCase{"missing template", R"({"objects": [{"id": "p", "prefab": "Ghost"}]})", "template 'Ghost'"},
        ErrorCase{"template path escape", R"({"objects": [{"id": "p", "prefab": "../../etc/passwd"}]})",
                  "bad template name"},
        ErrorCase{"override of absent component",
                  R"({"objects": [{"id": "p", "prefab": "Rider", "overrides": [{"target": "wheel",
                      "components": [{"type": "Nope"}]}]}]})",
                  "override of a Nope"}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so "wrong type" becomes
        // "wrong_type". The cast is needed because isalnum is undefined for negative char values.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(SceneFiles, BrokenSceneIsRefusedByTheSceneManagerWithoutSideEffects) {
    std::vector<std::string> errors;
    // Refusal shows up as a null scene and one logged error, so the log is the only place to read
    // the reason from.
    int sink = Log::AddSink([&](LogLevel l, std::string_view, std::string_view t) {
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    EXPECT_EQ(world.scenes().LoadScene("Broken", LoadSceneMode::Additive), nullptr);
    // The sink refers to the local vector, so it goes before the assertions, which may leave the
    // test early.
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken.json: /Root [Mover].count: expected an integer"), std::string::npos) << errors[0];
    // No other scene was loaded in this test, so zero means that the refused one left no empty
    // scene behind.
    EXPECT_EQ(world.scenes().sceneCount(), 0);
}

TEST_F(SceneFiles, UnloadedTemplatesAreReadAgain) {
    // Templates are looked up as prefabs/<name>.json under the assets directory. Pointing that at
    // the temp directory lets the test rewrite one, and the next SetUp sets the directory again.
    Application::SetAssetsDir(tmp.string());
    fs::create_directories(tmp / "prefabs");
    const fs::path file = tmp / "prefabs" / "Spare.json";
    std::ofstream(file) << R"({"id": "spare", "name": "Spare"})";
    ASSERT_TRUE(PrefabExists("Spare"));
    // Opening the stream truncates the file, so the valid text is gone. A true answer after this
    // can only come from the copy kept in memory.
    std::ofstream(file) << "{ broken";
    EXPECT_TRUE(PrefabExists("Spare")); // read once, kept
    UnloadPrefabs();
    EXPECT_FALSE(PrefabExists("Spare"));
}

// Unlike Mover it is not registered: the caller of Resources::Load names the type, so the file
// needn't.
struct Catalogue : DataAsset {
    std::vector<std::string> items;
    int version = 0;
    void Visit(FieldVisitor& v) override { v("items", items)("version", version); }
};

TEST_F(SceneFiles, DataAssetsAreSharedAndSettingsMergeOverrides) {
    auto a = Resources::Load<Catalogue>("Catalogue");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->items.size(), 2u);
    // Compares addresses, not contents: a second load has to return the same object, so a change
    // made through one holder is seen by all the others.
    EXPECT_EQ(Resources::Load<Catalogue>("Catalogue").get(), a.get());
    EXPECT_EQ(Resources::Load<Catalogue>("../secret"), nullptr);
    EXPECT_EQ(Resources::Load<Catalogue>("Missing"), nullptr);

    std::string over = (tmp / "over.json").string();
    std::ofstream(over) << R"({"network": {"reachability": "offline"}, "extra": 3})";
    std::string error;
    // The override is merged over the first file key by key. It replaces network.reachability,
    // while urls.store, which it doesn't mention, keeps the value of the first file.
    ASSERT_TRUE(Settings::Load(std::string(SPOKES_SOURCE_DIR) + "/tests/data/serial/settings.json", over, error))
        << error;
    EXPECT_EQ(Settings::GetString("network.reachability"), "offline");
    EXPECT_EQ(Settings::GetString("urls.store"), "https://example.invalid/store");
    EXPECT_EQ(Settings::GetNumber("extra", 0, 0, 10), 3);
    EXPECT_EQ(Settings::GetNumber("urls.store", -1, -10, 10), -1); // wrong type: fallback
    std::ofstream(over) << "{ nope";
    EXPECT_FALSE(Settings::Load("", over, error));
    EXPECT_NE(error.find("malformed JSON"), std::string::npos);
}

} // namespace
