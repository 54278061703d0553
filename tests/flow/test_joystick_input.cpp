// The gameplay scene's play area: a finger on it reaches the hub as down, drag(direction)..., up.
#include <gtest/gtest.h>

#include <fstream>

#include "flow/EventManager.h"
#include "flow/FlowComponents.h"
#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/render/Input.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"

using namespace engine;

namespace {

// Keeps the order of the calls in events and the directions in drags, so the two can be checked
// separately. The hub holds this object's address while it is subscribed.
struct HubLog {
    std::vector<std::string> events;
    std::vector<Vector2> drags;
    void Down() { events.push_back("down"); }
    void Drag(Vector2 d) {
        events.push_back("drag");
        drags.push_back(d);
    }
    void Up() { events.push_back("up"); }
};

TEST(PlayArea, FingerOnTheShippedGameplaySceneReachesTheHubInOrder) {
    RegisterUiComponents(ComponentRegistry::Instance());
    RegisterFlowComponents(ComponentRegistry::Instance());
    // The finger goes down at x = 270, the middle of the 540 wide screen.
    Application::SetScreenSize(540, 960);
    Input::Reset();
    World world;
    // Only the play area of the shipped interface: the joystick under every panel of the screens' canvas.
    Json doc;
    {
        std::ifstream in(std::string(SPOKES_SOURCE_DIR) + "/assets/prefabs/Screens.json");
        doc = Json::parse(in);
    }
    // The joystick is cut out of its own parent, so it gets a bare Canvas to live under and no
    // other panel can take the touch.
    Json canvas = {{"id", "inputCanvas"},
                   {"name", "InputCanvas"},
                   {"components", {{{"type", "Canvas"}}}},
                   {"children", Json::array()}};
    for (auto& o : doc["children"])
        if (o["id"] == "joystickArea") canvas["children"].push_back(o);
    // The loop looks only at direct children of the root. If the joystick is renamed or moved
    // deeper, the test stops here instead of failing later with no events.
    ASSERT_EQ(canvas["children"].size(), 1u);
    Json only = {{"objects", {canvas}}};
    Scene* scene = world.scenes().CreateScene("GameplayUI");
    std::vector<GameObject*> created;
    std::string error;
    ASSERT_TRUE(SceneFile::ReadJson(only, "GameplayUI.json", *scene, created, error)) << error;
    world.FinishConstruction(created);

    HubLog log;
    EventManager::OnPointerDown.Subscribe({&log, &HubLog::Down});
    EventManager::OnPointerDrag.Subscribe({&log, &HubLog::Drag});
    EventManager::OnPointerUp.Subscribe({&log, &HubLog::Up});
    auto& ui = world.GetSystem<UiSystem>();
    world.Frame(1.0 / 60);
    ui.PointerDown(0, {270, 300});
    ui.PointerMove(0, {270 + 300, 300}); // far right: full deflection
    ui.PointerMove(0, {270, 360});       // straight up: a horizontal stick reads zero
    ui.PointerUp(0, {270, 360});
    // log is a local, so its handlers must go before the test returns. That includes the early
    // return of the ASSERT below, which is why this comes before the checks.
    EventManager::OnPointerDown.Unsubscribe({&log, &HubLog::Down});
    EventManager::OnPointerDrag.Unsubscribe({&log, &HubLog::Drag});
    EventManager::OnPointerUp.Unsubscribe({&log, &HubLog::Up});

    // Two moves give three drags because the press raises one itself, between down and the first
    // move. So drags[1] belongs to the move to the right and drags[2] to the move back to x = 270.
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "drag", "drag", "drag", "up"}));
    ASSERT_EQ(log.drags.size(), 3u);
    EXPECT_NEAR(log.drags[1].x, 1.0f, 1e-4f);
    // The finger is 60 above its start, yet both parts are zero: the vertical offset is dropped,
    // not passed on as y.
    EXPECT_EQ(log.drags[2], Vector2(0, 0));
}

} // namespace
