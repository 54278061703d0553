// Pools: reuse of despawned copies, poses and parents, template files and live sources, bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/pool/ObjectPool.h"
#include "platform/pool/PoolComponents.h"
#include "platform/pool/PoolSystem.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Exercises object pools through Pools(), with templates that come from a prefab file or from a
// live object. The small component here counts its lifecycle calls, so a test can tell a reused
// copy (one Awake, several OnEnable) from a new one. The fixture registers the components, writes
// a HitBadge prefab into a temporary assets folder and points the application at it before a test
// spawns from it. The tests then spawn, despawn and spawn again, and compare object identity,
// pose, parent and the pool's counts.
struct Badge : Behaviour {
    SPOKES_COMPONENT(Badge)
public:
    int awakes = 0, enables = 0, disables = 0;
    std::string text = "+1";
    // Binds the JSON field "text", so the prefab's "+5" replaces the default and shows that the
    // data was read.
    void Visit(FieldVisitor& v) override { v("text", text); }
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

class ObjectPools : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Instance().Register<Badge>();
        RegisterPoolComponents(ComponentRegistry::Instance());
        // The process id keeps test processes that run side by side out of each other's folders,
        // since TearDown deletes the whole tree.
        assets = fs::temp_directory_path() / ("spokes-pool-" + std::to_string(::getpid()));
        fs::create_directories(assets / "prefabs");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before a test can load it.
        std::ofstream(assets / "prefabs" / "HitBadge.json")
            << R"({"id": "badge", "name": "HitBadge", "transform": {"position": [0, 2, 0]},
                  "components": [{"type": "Badge", "text": "+5"}]})";
        // Saved before the override, because the assets folder is application-wide and TearDown
        // has to put it back for later tests.
        previousAssets = Application::AssetsDir();
        Application::SetAssetsDir(assets.string());
        world.scenes().SetActiveScene(world.scenes().CreateScene("Game"));
    }
    void TearDown() override {
        Application::SetAssetsDir(previousAssets);
        fs::remove_all(assets);
    }

    // A member, so it outlives TearDown: the world is destroyed after the assets folder has been
    // restored and deleted.
    World world;
    fs::path assets;
    std::string previousAssets;
};

// Follows one copy through spawn, despawn and reuse. Its pose is spoiled in between, so the later
// checks can pass only if reuse restores the template's position and scale.
TEST_F(ObjectPools, DespawnedCopyIsReusedAtTheNewPoseAndParent) {
    auto& panel = GameObject::Create("InGame");
    GameObject* first = Pools().Spawn(PrefabRef{"HitBadge"}, &panel.transform());
    ASSERT_TRUE(first);
    auto* badge = first->GetComponent<Badge>();
    EXPECT_EQ(badge->text, "+5");
    EXPECT_TRUE(first->activeInHierarchy());
    // Under a parent the template's own position is kept as the local one.
    EXPECT_EQ(first->transform().localPosition(), Vector3(0, 2, 0));
    first->transform().SetLocalPosition({9, 9, 9});
    first->transform().SetLocalScale({0, 0, 0}); // a grow-in tween left half done

    EXPECT_TRUE(Pools().Despawn(*first));
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(badge->disables, 1);

    auto& other = GameObject::Create("Other");
    GameObject* again = Pools().Spawn(PrefabRef{"HitBadge"}, &other.transform());
    EXPECT_EQ(again, first); // the same object, not a new one
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->transform().parent(), &other.transform());
    EXPECT_EQ(again->transform().localPosition(), Vector3(0, 2, 0)); // as a fresh copy stands
    EXPECT_EQ(again->transform().localScale(), Vector3(1, 1, 1));
    // Reuse switches the object on again without waking it a second time: one Awake, but an
    // OnEnable for each of the two spawns.
    EXPECT_EQ(badge->awakes, 1);
    EXPECT_EQ(badge->enables, 2);

    // This overload takes a world pose. The first copy is still out, so the pool has to make
    // another, which gives two active and none idle below.
    GameObject* second = Pools().Spawn(PrefabRef{"HitBadge"}, Vector3(1, 2, 3), math::Euler(0, 90, 0));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first); // none idle: a new one
    EXPECT_NEAR(glm::length(second->transform().position() - Vector3(1, 2, 3)), 0, 1e-5);
    Pool& pool = Pools().For(PrefabRef{"HitBadge"});
    EXPECT_EQ(pool.activeCount(), 2u);
    EXPECT_EQ(pool.idleCount(), 0u);
}

TEST_F(ObjectPools, LiveTemplateIsCopiedAndStaysUntouched) {
    auto& tmpl = GameObject::Create("Rider");
    tmpl.AddComponent<Badge>().text = "npc";
    // The template is inactive, yet its copies must come out active, and spawning must not switch
    // the template itself on.
    tmpl.SetActive(false); // kept hidden in the scene
    world.Frame(1.0 / 60);
    GameObject* a = Pools().Spawn(tmpl, Vector3(0, 0, 5), math::Identity());
    ASSERT_TRUE(a);
    EXPECT_NE(a, &tmpl);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->GetComponent<Badge>()->text, "npc");
    EXPECT_FALSE(tmpl.activeSelf());
    Pools().Despawn(*a);
    // The same live object leads to the same pool, so the idle copy returns at the new position.
    EXPECT_EQ(Pools().Spawn(tmpl, Vector3(0, 0, 9), math::Identity()), a);
    EXPECT_NEAR(a->transform().position().z, 9, 1e-5);
}

// Covers a despawn of an object no pool made (refused with a warning), a second despawn of the
// same copy, and a copy destroyed while idle.
TEST_F(ObjectPools, ForeignAndRepeatedDespawnsAndDeadCopies) {
    std::vector<std::string> warnings;
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    auto& stranger = GameObject::Create("Stranger");
    EXPECT_FALSE(Pools().Despawn(stranger));
    EXPECT_TRUE(stranger.activeSelf()); // left as it was
    Log::RemoveSink(sink);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("/Stranger"), std::string::npos);

    GameObject* a = Pools().Spawn(PrefabRef{"HitBadge"});
    ASSERT_TRUE(a);
    EXPECT_TRUE(Pools().Despawn(*a));
    // Returns true again, but the idle count stays at 1; a second entry would let two spawns hand
    // out the same object.
    EXPECT_TRUE(Pools().Despawn(*a)); // already idle: nothing more
    Pool& pool = Pools().For(PrefabRef{"HitBadge"});
    EXPECT_EQ(pool.idleCount(), 1u);

    DestroyImmediate(*a); // died with its scene, say
    // The pool must stop counting a destroyed copy, and the next spawn has to give a live object.
    EXPECT_EQ(pool.idleCount(), 0u);
    GameObject* b = Pools().Spawn(PrefabRef{"HitBadge"});
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->IsAlive());
}

TEST_F(ObjectPools, MissingTemplateFailsWithAMessage) {
    std::vector<std::string> errors;
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    EXPECT_EQ(Pools().Spawn(PrefabRef{"NoSuchThing"}), nullptr);
    auto& tmpl = GameObject::Create("Gone");
    // The pool is fetched while the template is alive and used after its destruction, so the
    // failure comes from Spawn and not from the lookup.
    Pool& pool = Pools().For(tmpl);
    DestroyImmediate(tmpl);
    EXPECT_EQ(pool.Spawn(), nullptr);
    Log::RemoveSink(sink);
    // At least two errors, not exactly two: the first must name the missing prefab and the last
    // must speak of the destroyed template.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_NE(errors.front().find("NoSuchThing"), std::string::npos);
    EXPECT_NE(errors.back().find("destroyed"), std::string::npos);
}

TEST_F(ObjectPools, SceneDataPoolPreloadsIdleCopiesUnderItself) {
    Scene* scene = world.scenes().GetActiveScene();
    std::vector<GameObject*> created;
    std::string error;
    ASSERT_TRUE(SceneFile::ReadJson(Json::parse(R"({"objects": [{"id": "p", "name": "Pool", "components": [
        {"type": "ObjectPool", "prefab": "HitBadge", "preload": 3}]}]})"),
                                    "pool.json", *scene, created, error))
        << error;
    // The pool component is complete only after this call; the three preloaded copies are checked
    // right after it.
    world.FinishConstruction(created);
    auto* op = world.Find("Pool")->GetComponent<ObjectPool>();
    ASSERT_TRUE(op && op->pool());
    EXPECT_EQ(op->pool()->idleCount(), 3u);
    EXPECT_EQ(op->transform().childCount(), 3);
    GameObject* a = op->Spawn();
    ASSERT_TRUE(a);
    // Idle copies are children of the pool's object, but one spawned without a parent moves to the
    // scene root.
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(op->pool()->idleCount(), 2u);
    EXPECT_TRUE(op->Despawn(*a));
    EXPECT_EQ(op->pool(), &Pools().For(PrefabRef{"HitBadge"})); // one pool per template
}

} // namespace
