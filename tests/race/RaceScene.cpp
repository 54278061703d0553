// The race test fixture: store, layers, sounds, hub recorder and builders.
#include "RaceScene.h"

#include <unistd.h>

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/anim/AnimComponents.h"
#include "platform/core/Application.h"
#include "platform/core/Layers.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderComponents.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/Resources.h"
#include "platform/services/Haptics.h"
#include "platform/spline/SplineComponents.h"
#include "platform/spline/SplinePath.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "race/RaceComponents.h"
#include "race/RankManager.h"
#include "race/TrackPoint.h"
#include "race/WaypointsManager.h"
#include "rider/RiderComponents.h"
#include "sound/SoundsController.h"

using namespace engine;

void RaceScene::SetUp() {
    // Process id and test name keep runs side by side out of each other's store. A parameterised
    // test has a slash in its name, which adds a directory level, so create_directories is needed.
    dataDir =
        std::filesystem::temp_directory_path() / ("spokes_race_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier process with the same id would bring its old preferences
    // along.
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    ASSERT_TRUE(Prefs::Open((dataDir / "prefs.sqlite").string()));
    RemoteConfig::ResetToInitialValues();
    // Has to come before the subscriptions at the end of this method, which it would otherwise
    // remove.
    EventManager::ClearAll();
    // A name's position is its layer number: "Ground" is 6, "Ramp" 7 and "Player" 8, as in
    // kGround, kRamp and kPlayer, and the rider tests expect 9 for "Npc" and 10 for "Alive Npc".
    // Dropping or inserting an entry shifts those after it.
    Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Ground", "Ramp", "Player",
                      "Npc", "Alive Npc", "Obstacle", "Wall", "Boundary", "Ragdoll", "Trigger"});
    // A fixed seed makes the draws repeat from run to run; a test that needs a certain draw seeds
    // again.
    Random::InitState(7);
    Application::SetAssetsDir(std::string(SPOKES_SOURCE_DIR) + "/assets");
    Resources::UnloadAll();
    auto& registry = ComponentRegistry::Instance();
    RegisterSerialComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterSplineComponents(registry);
    RegisterRiderComponents(registry);
    RegisterRenderComponents(registry);
    RegisterAnimComponents(registry); // the riders pedal
    RegisterUiComponents(registry);
    RegisterRaceComponents(registry);
    // Level 1 is one of those without the early-level boost, so riders keep the speed a test gives
    // them.
    Keldrin::Tools::GlobalPrefs::SetLevelNo(1);
    Keldrin::Tools::GlobalPrefs::SetSound(1);
    SoundsController::SetSoundEffects(true);
    Haptics::SetBackend(nullptr);
    Haptics::Simulated()->SetLogging(false);
    GameObject::Create("SoundsController").AddComponent<SoundsController>();
    // These are static and outlive a test, so the last test's place and name would still be there.
    RankManager::playerPlace = 0;
    RankManager::playerName.clear();
    // The three handlers only record what was raised, for the tests to compare. They hold a
    // pointer to this fixture, so they must be gone before it is.
    EventManager::OnNpcHit.Subscribe(EventHandler<void()>::Inline(this, [this] { ++npcHits; }));
    EventManager::OnToggleCurrentPosition.Subscribe(
        EventHandler<void(int)>::Inline(this, [this](int p) { places.push_back(p); }));
    EventManager::OnToggleFirstPosition.Subscribe(
        EventHandler<void(bool)>::Inline(this, [this](bool f) { firsts.push_back(f); }));
}

void RaceScene::TearDown() {
    EventManager::ClearAll();
    Haptics::SetBackend(nullptr);
    Resources::UnloadAll();
    // Closed before the directory holding its file is removed. The world is a member and is
    // destroyed only after this method, with the store already closed.
    Prefs::Close();
    std::filesystem::remove_all(dataDir);
}

GameObject& RaceScene::Ground(float length) {
    GameObject& go = GameObject::Create("Ground");
    go.SetTag("Ground");
    go.SetLayer(kGround);
    // The box is 1 thick and centred at -0.5, so its top is at y = 0. Along z it runs from -20 to
    // length - 20, which is -20 to 380 for the default 400, leaving ground behind a rider at the
    // start.
    go.transform().SetPosition({0, -0.5f, length / 2 - 20});
    go.AddComponent<BoxCollider>().size = {40, 1, length};
    return go;
}

SplinePath& RaceScene::StraightPath(float length, float x) {
    GameObject& go = GameObject::Create("Path");
    auto& path = go.AddComponent<SplinePath>();
    // With two points and straight interpolation a fraction of the path is a plain distance: 0.1
    // of a 300 path is z = 30.
    path.splineType = SplineType::Linear;
    path.points = {{x, 0, 0}, {x, 0, length}};
    return path;
}

WaypointsManager& RaceScene::Waypoints(int count, float spacing) {
    GameObject& go = GameObject::Create("Waypoints");
    for (int i = 0; i < count; ++i) {
        GameObject& wp = GameObject::Create("Waypoint" + std::to_string(i));
        wp.transform().SetParent(&go.transform(), false);
        wp.transform().SetLocalPosition({0, 0, spacing * static_cast<float>(i)});
    }
    // Added after the loop for that reason; added before it, the component would find no
    // waypoints.
    return go.AddComponent<WaypointsManager>(); // collects the children as it wakes
}

TrackPoint& RaceScene::Racer(const std::string& name, const Vector3& at, bool isPlayer) {
    GameObject& go = GameObject::Create(name);
    // Placed before the component is added, so it wakes where the racer stands. isPlayer is set
    // only afterwards and can't be relied on during waking.
    go.transform().SetPosition(at);
    auto& point = go.AddComponent<TrackPoint>();
    point.isPlayer = isPlayer;
    return point;
}

GameObject& RaceScene::PlayerBox(const Vector3& at) {
    GameObject& go = GameObject::Create("PlayerBike");
    go.SetTag("Player");
    go.SetLayer(kPlayer);
    go.transform().SetPosition(at);
    go.AddComponent<BoxCollider>().size = {0.5f, 1, 1.6f};
    auto& rb = go.AddComponent<Rigidbody>();
    // Kinematic, so gravity and contacts do not move it; it goes where a test sends it.
    rb.isKinematic = true;
    return go;
}

Text& RaceScene::Label() {
    GameObject& go = GameObject::Create("Label");
    go.AddComponent<RectTransform>();
    return go.AddComponent<Text>();
}

RectTransform& RaceScene::Rect(const std::string& name, Vector2 size) {
    GameObject& go = GameObject::Create(name);
    auto& rect = go.AddComponent<RectTransform>();
    rect.sizeDelta = size;
    return rect;
}
