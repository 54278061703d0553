// The tool components in scene data: the checkpoint chain ridden through with real triggers, and a
// scene holding every tool component that loads, runs and writes back unchanged.
#include <fstream>

#include "ToolsTestSupport.h"
#include "platform/anim/AnimComponents.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderComponents.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/Resources.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenComponents.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "tools/Checkpoints.h"
#include "tools/EditingComponents.h"
#include "tools/GameEvent.h"
#include "tools/Timer.h"
#include "tools/ToolsComponents.h"

using namespace engine;
using namespace Keldrin::Tools;

void RegisterToolTestComponents() {
    static bool registered = [] {
        auto& r = ComponentRegistry::Instance();
        RegisterSerialComponents(r);
        RegisterPhysicsComponents(r);
        RegisterRenderComponents(r);
        RegisterUiComponents(r);
        RegisterTweenComponents(r);
        RegisterAnimComponents(r);
        RegisterToolsComponents(r);
        return true;
    }();
    (void)registered;
}

namespace {

class ToolScene : public ToolWorld {
protected:
    void SetUp() override {
        RegisterToolTestComponents();
        assetsBefore = Application::AssetsDir();
        Application::SetAssetsDir(SPOKES_SOURCE_DIR "/tests/data/tools"); // its templates and data assets
    }
    void TearDown() override {
        Resources::UnloadAll();
        Application::SetAssetsDir(assetsBefore);
        Log::SetEnabled(true);
    }
    static Json Doc(const std::string& file) {
        std::ifstream in(SPOKES_SOURCE_DIR "/tests/data/tools/" + file);
        return Json::parse(in);
    }
    // Read into a scene of w; with run, its objects wake up and start as a loaded scene's do.
    static Scene& Read(World& w, const Json& doc, const std::string& label, bool run) {
        Scene& scene = *w.scenes().CreateScene(label);
        std::vector<GameObject*> created;
        std::string error;
        EXPECT_TRUE(SceneFile::ReadJson(doc, label, scene, created, error)) << error;
        if (run) w.FinishConstruction(created);
        return scene;
    }
    Scene& Load(const std::string& file) { return Read(world, Doc(file), file, true); }
    std::string assetsBefore;
};

TEST_F(ToolScene, CheckpointChainShowsOneGateAtATimeAndNoneOnceAllArePassed) {
    Load("Checkpoints.json");
    auto* handler = world.FindObjectOfType<CheckpointHandler>();
    ASSERT_TRUE(handler);
    ASSERT_EQ(handler->checkpoints.size(), 3u);
    auto visible = [&] {
        std::string s;
        for (auto& c : handler->checkpoints)
            s += c->gameObject().activeSelf() ? '1' : '0';
        return s;
    };
    Frames(1);
    EXPECT_EQ(visible(), "100");
    EXPECT_EQ(handler->_currentCheckPoint, 0);

    auto* rider = world.Find("Rider")->GetComponent<Rigidbody>();
    rider->SetVelocity({0, 0, 10});
    Seconds(1.1); // through the first gate only
    EXPECT_EQ(visible(), "010");
    EXPECT_EQ(handler->_currentCheckPoint, 1);
    Seconds(2);
    EXPECT_EQ(visible(), "000");
    EXPECT_EQ(handler->_currentCheckPoint, 3);

    // Enabled again, the chain starts over; an untagged body passes without effect.
    handler->SetEnabled(false);
    handler->SetEnabled(true);
    EXPECT_EQ(visible(), "100");
    rider->gameObject().SetTag("Untagged");
    rider->transform().SetPosition({0, 0, 0});
    Seconds(1.1);
    EXPECT_EQ(visible(), "100");

    // Rebuilt from the children: only checkpoints, named by their place among all children.
    handler->LoadCheckpoints();
    ASSERT_EQ(handler->checkpoints.size(), 3u);
    EXPECT_EQ(handler->checkpoints[0]->gameObject().name(), "Checkpoint: 1");
    EXPECT_EQ(handler->checkpoints[1]->gameObject().name(), "Checkpoint: 3");
    EXPECT_EQ(handler->checkpoints[2]->gameObject().name(), "Checkpoint: 4");
    EXPECT_EQ(world.Find("Marker")->name(), "Marker");
}

TEST_F(ToolScene, EveryToolComponentIsInATestSceneThatReadsAndWritesBackTheSame) {
    const std::string text = Doc("ToolComponents.json").dump() + Doc("Checkpoints.json").dump();
    ComponentRegistry own;
    RegisterToolsComponents(own);
    for (const std::string& name : own.Names())
        EXPECT_NE(text.find("\"type\":\"" + name + "\""), std::string::npos) << name << " is in no scene";

    for (const char* file : {"ToolComponents.json", "Checkpoints.json"}) {
        World first, second;
        Json written, rewritten;
        std::string error;
        ASSERT_TRUE(SceneFile::Write(Read(first, Doc(file), file, false), written, error)) << error;
        ASSERT_TRUE(SceneFile::Write(Read(second, written, file, false), rewritten, error)) << error;
        EXPECT_EQ(written, rewritten) << file;
    }
}

TEST_F(ToolScene, TheToolSceneRunsItsDelayedActionsGridAndEventAsset) {
    Load("ToolComponents.json");
    Seconds(1.5);
    // The delayed actions started the timer, which counts on the canvas.
    auto* timer = world.FindObjectOfType<Timer>();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->timerIsRunning);
    EXPECT_EQ(timer->timerText->text(), "00:59");
    // The grid built itself from its template: 3 x 1 x 2 blocks around its centre.
    auto* grid = world.FindObjectOfType<GridGenerator>();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->gridItems.size(), 6u);
    EXPECT_NEAR(grid->center.x, 1.2f, 1e-5f);
    EXPECT_NEAR(grid->gridItems.front()->transform().localPosition().x, -1.2f, 1e-5f);
    // The shared event asset reaches the listener's scene action.
    auto event = Resources::Load<Keldrin::Events::GameEvent>("ToolEvent");
    ASSERT_TRUE(event);
    ASSERT_EQ(event->listeners.size(), 1u);
    event->Invoke();
    EXPECT_FALSE(timer->timerIsRunning);
}

} // namespace
