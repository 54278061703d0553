// The shipped no-internet panel: going offline freezes the game under it within a second of game time,
// Try Again checks at once, and the way back online runs at normal speed whatever slow motion was on.
#include <gtest/gtest.h>

#include "analytics/AnalyticsComponents.h"
#include "analytics/CheckInternet.h"
#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/FlowComponents.h"
#include "flow/TimeScaleController.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiComponents.h"

using namespace engine;

namespace {

// Anything that moves in game time: a unit per game second.
struct Mover : Behaviour {
    SPOKES_COMPONENT(Mover)
    void Update() override {
        Vector3 p = transform().position();
        p.x += Time::deltaTime();
        transform().SetPosition(p);
    }
};

class NoInternetPanel : public ::testing::Test {
protected:
    std::unique_ptr<World> world;
    GameObject* panel = nullptr;
    Transform* mover = nullptr;

    void SetUp() override {
        RegisterUiComponents(ComponentRegistry::Instance());
        RegisterFlowComponents(ComponentRegistry::Instance());
        RegisterAnalyticsComponents(ComponentRegistry::Instance());
        Application::SetAssetsDir(std::string(SPOKES_SOURCE_DIR) + "/assets");
        Application::SetScreenSize(1080, 1920);
        Settings::SetJson(nlohmann::json::object());
        RemoteConfig::ResetToInitialValues();
    }
    void TearDown() override {
        world.reset();
        Application::SetReachabilityMode(ReachabilityMode::Auto);
        RemoteConfig::ResetToInitialValues();
    }
    void Start(ReachabilityMode network) {
        Application::SetReachabilityMode(network);
        world = std::make_unique<World>();
        world->scenes().SetActiveScene(world->scenes().CreateScene("GameplayUI"));
        GameObject::Create("TimeScaleController").AddComponent<TimeScaleController>();
        mover = &GameObject::Create("Mover").AddComponent<Mover>().transform();
        GameObject* root = Instantiate(PrefabRef{"NoInternet"});
        ASSERT_NE(root, nullptr);
        panel = root->transform().Find("Panel") ? &root->transform().Find("Panel")->gameObject() : nullptr;
        ASSERT_NE(panel, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Frame(1.0 / 60);
    }
    bool TryAgain() { return static_cast<bool>(UiAutomation::Press("Panel/Card/TryAgain")); }
};

TEST_F(NoInternetPanel, OfflineMidLevelFreezesTheGameAndOnlineAgainResumesAtNormalSpeed) {
    Start(ReachabilityMode::Online);
    Frames(120);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_NEAR(mover->position().x, 2.0f, 0.05f);

    EventManager::DoFireSetTimeScale(0.5f); // slow motion, as in a stunt
    Application::SetReachabilityMode(ReachabilityMode::Offline);
    const double offAt = world->time().time;
    for (int i = 0; i < 240 && !panel->activeSelf(); ++i)
        Frames(1);
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_LE(world->time().time - offAt, CheckInternet::kCheckSeconds + 1e-6); // within a second of game time
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const float frozenAt = mover->position().x;
    Frames(120);
    EXPECT_EQ(mover->position().x, frozenAt) << "something moved under the panel";

    // Still offline: Try Again frees the game for no time at all.
    ASSERT_TRUE(TryAgain());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Frames(60);
    EXPECT_EQ(mover->position().x, frozenAt);

    // Back online: Try Again hides the panel at once and the game runs at normal speed.
    Application::SetReachabilityMode(ReachabilityMode::Online);
    Frames(30);
    EXPECT_TRUE(panel->activeSelf()) << "the checks stopped with the freeze; only Try Again resumes";
    ASSERT_TRUE(TryAgain());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Frames(60);
    EXPECT_NEAR(mover->position().x - frozenAt, 1.0f, 0.05f);
    // And the checks go on every second.
    Application::SetReachabilityMode(ReachabilityMode::Offline);
    Frames(61);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(NoInternetPanel, WithTheSwitchOffNoPanelComesOfflineButTryAgainStillChecks) {
    RemoteConfig::enableNoInternet = false;
    Start(ReachabilityMode::Offline);
    Frames(180);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Shown by other means, its button still runs the checks.
    panel->SetActive(true);
    ASSERT_TRUE(TryAgain());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

} // namespace
