// Scene manager: synchronous and asynchronous loads, the loaded notice, unloads, kept objects.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace engine;

namespace {

// Builds each named scene as one root object named after it; "Broken" fails to build.
class FakeSource : public SceneSource {
public:
    // Claims to have "Broken" so that loading it gets past the lookup and fails inside Build,
    // unlike an unknown name.
    bool Has(const std::string& name) const override { return name == "A" || name == "B" || name == "Broken"; }
    bool Build(Scene& scene, std::vector<GameObject*>& created, std::string& error) override {
        GameObject& root = World::Current().CreateObject(scene.name() + "Root", &scene, true);
        // The root is handed over before the failure below, so the caller knows which objects to
        // remove when Build returns false.
        created.push_back(&root);
        if (scene.name() == "Broken") {
            error = "Broken.json: /BrokenRoot: bad";
            return false;
        }
        return true;
    }
};

std::vector<std::string> RootNames(const Scene& scene) {
    std::vector<std::string> names;
    for (GameObject* root : scene.rootObjects())
        names.push_back(root->name());
    return names;
}

// Each test gets a new World with its own scene manager. GameObject::Create takes no world, so the
// tests rely on this one being current.
class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        world.scenes().SetSource(std::make_unique<FakeSource>());
        // The position in this list is the build index: A is 0 and B is 1.
        world.scenes().SetBuildList({"A", "B"});
    }
    World world;
};

TEST_F(Scenes, AsyncAdditiveLoadIsDoneOnALaterFrameWithANotice) {
    auto& sm = world.scenes();
    sm.LoadScene(0);
    std::vector<std::string> notices;
    // Registered after A has loaded, so only B's notice is recorded; the "+" marks an additive
    // load.
    sm.AddSceneLoaded(
        [&](Scene& s, LoadSceneMode m) { notices.push_back(s.name() + (m == LoadSceneMode::Additive ? "+" : "")); });
    auto op = sm.LoadSceneAsync("B", LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    // The request alone changes nothing: B is neither done nor counted until the next Frame.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(sm.sceneCount(), 1);
    world.Frame(0.016);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(notices, (std::vector<std::string>{"B+"}));
    EXPECT_EQ(sm.sceneCount(), 2);
    EXPECT_EQ(sm.GetActiveScene()->name(), "A"); // additive loads leave the active scene alone
    EXPECT_EQ(sm.GetSceneByName("B")->buildIndex(), 1);
    EXPECT_TRUE(world.Find("BRoot"));
}

TEST_F(Scenes, UnloadDestroysObjectsAndIgnoresSceneNotLoaded) {
    auto& sm = world.scenes();
    sm.LoadScene("A");
    sm.LoadScene("B", LoadSceneMode::Additive);
    // A scene that is not loaded gives null instead of an operation, so callers have to check the
    // result.
    EXPECT_EQ(sm.UnloadSceneAsync("Nope"), nullptr);
    auto op = sm.UnloadSceneAsync("B");
    ASSERT_TRUE(op);
    EXPECT_EQ(sm.UnloadSceneAsync("B"), nullptr); // already on its way out
    world.Frame(0.016);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(sm.sceneCount(), 1);
    EXPECT_FALSE(world.Find("BRoot"));
}

TEST_F(Scenes, SingleLoadReplacesScenesButKeepsDontDestroyOnLoad) {
    auto& sm = world.scenes();
    sm.LoadScene("A");
    GameObject& keeper = GameObject::Create("Keeper");
    sm.DontDestroyOnLoad(keeper);
    sm.LoadScene("B");
    // The scene that holds kept objects is not counted, so B is the only one here.
    EXPECT_EQ(sm.sceneCount(), 1);
    EXPECT_EQ(sm.GetActiveScene()->name(), "B");
    EXPECT_TRUE(keeper.IsAlive());
    EXPECT_FALSE(world.Find("ARoot"));
}

TEST_F(Scenes, AKeptObjectsTreeIsOneRootOfTheKeptSceneAndLeavesItsOwn) {
    using Names = std::vector<std::string>;
    auto& sm = world.scenes();
    Scene* a = sm.LoadScene("A");
    GameObject& keeper = GameObject::Create("Keeper");
    GameObject& part = GameObject::Create("Part");
    // Passing false keeps the child's local pose instead of its world pose; only the parent link
    // matters to this test.
    part.transform().SetParent(&keeper.transform(), false);
    sm.DontDestroyOnLoad(part); // a child keeps its whole tree
    // Keeper already moved along with its child, so this second call must not list it as a root
    // twice.
    sm.DontDestroyOnLoad(keeper);
    Scene* kept = sm.dontDestroyScene();
    EXPECT_EQ(RootNames(*kept), Names{"Keeper"});
    EXPECT_EQ(part.scene(), kept);
    EXPECT_EQ(RootNames(*a), Names{"ARoot"});
    sm.LoadScene("B");
    EXPECT_EQ(RootNames(*kept), Names{"Keeper"});
    EXPECT_TRUE(part.IsAlive());
}

TEST_F(Scenes, UnknownOrBrokenScenesAreRefusedAndLeaveNothing) {
    auto& sm = world.scenes();
    EXPECT_EQ(sm.LoadSceneAsync("Missing"), nullptr);
    // The build list has two entries, so index 7 is out of range and gives null.
    EXPECT_EQ(sm.LoadScene(7), nullptr);
    EXPECT_EQ(sm.LoadScene("Broken", LoadSceneMode::Additive), nullptr);
    EXPECT_EQ(sm.GetSceneByName("Broken"), nullptr);
    EXPECT_FALSE(world.Find("BrokenRoot"));
    // Build had already created BrokenRoot when it failed. The count is 0 without a Frame in
    // between, so the clean-up happens within LoadScene and is not put off.
    EXPECT_EQ(world.objects().size(), 0u);
}

} // namespace
