// A race of 60 (59 template riders and the player) on a long straight: riders and ranking per frame.
// Budget: under 0.5 ms per frame for BM_RaceFrame (Release); BM_Ranking is the ranking alone.
#include <benchmark/benchmark.h>

#include <string>

#include "flow/EventManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/spline/SplineComponents.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"
#include "race/RaceComponents.h"
#include "race/RankManager.h"
#include "race/TrackPoint.h"
#include "race/WaypointsManager.h"

using namespace engine;

namespace {

constexpr float kTrackLength = 3000;
// With the player this makes the field of 60.
constexpr int kRiders = 59;

// Runs before BuildRace, which instantiates the Rider prefab and sets layers by number. The order
// of the names matters: index 6 is "Ground", the layer given to the ground object.
void Setup() {
    auto& registry = ComponentRegistry::Instance();
    RegisterPhysicsComponents(registry);
    RegisterSplineComponents(registry);
    RegisterRenderComponents(registry);
    RegisterRaceComponents(registry);
    Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Ground", "Ramp", "Player",
                      "Npc", "Alive Npc", "Obstacle", "Wall", "Boundary", "Ragdoll", "Trigger"});
    Application::SetAssetsDir(std::string(SPOKES_SOURCE_DIR) + "/assets");
    // A fixed seed keeps the random sequence the same from run to run.
    Random::InitState(1);
}

// Borrowed pointer: the component belongs to the bike in the World, so a Race must not be used
// after its World is gone.
struct Race {
    TrackPoint* player = nullptr;
};

Race BuildRace() {
    GameObject& ground = GameObject::Create("Ground");
    ground.SetTag("Ground");
    ground.SetLayer(6);
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, and it spans z from 0 to
    // 3000.
    ground.transform().SetPosition({0, -0.5f, kTrackLength / 2});
    ground.AddComponent<BoxCollider>().size = {40, 1, kTrackLength};
    GameObject& pathObject = GameObject::Create("Path");
    auto& path = pathObject.AddComponent<SplinePath>();
    path.splineType = SplineType::Linear;
    path.points = {{0, 0, 0}, {0, 0, kTrackLength}};
    GameObject& chain = GameObject::Create("Waypoints");
    // The bound is inclusive, so both ends get a waypoint: i runs from 0 to 300, which makes 301.
    for (int i = 0; i * 10 <= kTrackLength; ++i) {
        GameObject& wp = GameObject::Create("Waypoint" + std::to_string(i));
        wp.transform().SetParent(&chain.transform(), false);
        wp.transform().SetLocalPosition({0, 0, 10.0f * static_cast<float>(i)});
    }
    chain.AddComponent<WaypointsManager>();
    GameObject::Create("RankManager").AddComponent<RankManager>();
    for (int i = 0; i < kRiders; ++i) {
        GameObject* rider = Instantiate(PrefabRef{"Rider"});
        rider->SetName("Bicycle" + std::to_string(i));
        auto* follower = rider->GetComponent<SplineFollower>();
        follower->spline.Reset(&path);
        // Speeds run from 6 to 8.9, so the riders drift apart and the order keeps changing.
        follower->followSpeed = 6 + 0.05f * static_cast<float>(i);
        follower->offset = {static_cast<float>(i % 7) - 3, 0};
        // Starts are spread evenly, from 0.01 for the first rider to 0.242 for the last.
        follower->SetPercent(0.01f + 0.004f * static_cast<float>(i));
    }
    GameObject& bike = GameObject::Create("PlayerBike");
    auto& point = bike.AddComponent<TrackPoint>();
    point.isPlayer = true;
    // Fired last, once the riders, the waypoints, the ranking and the player all exist.
    EventManager::DoFireStartLevel();
    return {&point};
}

// The World comes first because Setup and BuildRace work inside it. Building and settling stay
// outside the timed loop.
void BM_RaceFrame(benchmark::State& state) {
    World world;
    Setup();
    Race race = BuildRace();
    for (int i = 0; i < 60; ++i)
        world.Frame(1.0 / 60.0); // riders settled on the ground
    float z = 0;
    for (auto _ : state) {
        // 0.4 per frame at 60 frames a second is 24 a second, well above the riders' 6 to 8.9, so
        // the player works its way through the field.
        z += 0.4f;
        race.player->transform().SetPosition({1, 0, z});
        world.Frame(1.0 / 60.0);
    }
    state.counters["racers"] = static_cast<double>(RankManager::instance->players.size());
    // The event manager is reached through static calls and outlives this World, and the library
    // may run this function several times, so it is cleared by hand.
    EventManager::ClearAll();
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond);

// Sixty SetRank calls, one per racer, as one frame makes them.
void BM_Ranking(benchmark::State& state) {
    World world;
    GameObject::Create("RankManager").AddComponent<RankManager>();
    RankManager& ranking = *RankManager::instance;
    std::vector<Player> field;
    // Sixty racers share nine waypoint indices, six or seven to each, so ranking has to look at
    // distance as well; racer 30 is the player.
    for (int i = 0; i < 60; ++i)
        field.push_back({"Bicycle" + std::to_string(i), i % 9, static_cast<float>((i * 37) % 10), i == 30});
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (auto& p : field) {
            // Distances shift every frame: at frame 1, waypoint 2 gives (1 + 26) % 10 = 7. Racers
            // on the same waypoint get equal distances, so ties are part of the load.
            p.distanceToWaypoint = static_cast<float>((frame + p.activeWaypointIndex * 13) % 10);
            ranking.SetRank(p);
        }
        // Uses the result, so that the compiler cannot drop the work as having no effect.
        benchmark::DoNotOptimize(RankManager::playerPlace);
    }
    EventManager::ClearAll();
}
BENCHMARK(BM_Ranking)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
