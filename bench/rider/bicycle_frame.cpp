// The bicycle's own work per frame (frame pass plus physics-step pass) on a flat track with a wall beside it.
// Budget: under 0.05 ms per frame (Release); BM_RideFrame adds the whole engine frame for context.
#include <benchmark/benchmark.h>

#include "flow/EventManager.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "rider/BicycleController.h"

using namespace engine;

namespace {

constexpr float kTrackLength = 4000;

struct Ride {
    BicycleController* bike = nullptr;
    Rigidbody* rb = nullptr;
};

Ride BuildRide() {
    auto box = [](const char* name, const char* tag, Vector3 at, Vector3 size) {
        GameObject& go = GameObject::Create(name);
        go.SetTag(tag);
        go.transform().SetPosition(at);
        go.AddComponent<BoxCollider>().size = size;
    };
    box("Ground", "Ground", {0, -0.5f, kTrackLength / 2}, {20, 1, kTrackLength});
    box("Wall", "Wall", {3, 1, kTrackLength / 2}, {0.5f, 2, kTrackLength}); // in the probe's reach only when close
    GameObject& root = GameObject::Create("Bike");
    root.SetTag("Player");
    root.transform().SetPosition({0, 0.4f, 0});
    auto& shape = root.AddComponent<CapsuleCollider>();
    shape.direction = 2;
    shape.radius = 0.35f;
    shape.height = 1.6f;
    Ride ride;
    ride.rb = &root.AddComponent<Rigidbody>();
    ride.rb->constraints = RigidbodyConstraints::FreezeRotation;
    GameObject& body = GameObject::Create("Body");
    body.transform().SetParent(&root.transform(), false);
    GameObject& handle = GameObject::Create("Handle");
    handle.transform().SetParent(&root.transform(), false);
    GameObject& slope = GameObject::Create("SlopeCheck");
    slope.transform().SetParent(&root.transform(), false);
    slope.transform().SetLocalPosition({0, 0, 0.7f});
    ride.bike = &root.AddComponent<BicycleController>();
    ride.bike->settings.body.Reset(&body.transform());
    ride.bike->settings.handle.Reset(&handle.transform());
    ride.bike->settings.slopeCheckPos.Reset(&slope.transform());
    ride.bike->settings.wheel.Reset(&handle.transform());
    return ride;
}

// Back to the start well before the end of the track, outside the timing.
void Rewind(benchmark::State& state, Ride& ride) {
    if (ride.rb->position().z < kTrackLength - 200) return;
    state.PauseTiming();
    ride.rb->SetPosition({0, 0.4f, 0});
    state.ResumeTiming();
}

void BM_BicyclePasses(benchmark::State& state) {
    EventManager::ClearAll();
    World world;
    Ride ride = BuildRide();
    for (int i = 0; i < 120; ++i)
        world.Frame(1.0 / 60); // starts, lands and gathers speed
    EventManager::DoFirePointerDrag({0.3f, 0});
    for (auto _ : state) {
        // One frame pass and one physics step: at 60 frames and 50 steps a second, an upper bound.
        ride.bike->Update();
        ride.bike->FixedUpdate();
        benchmark::ClobberMemory();
        Rewind(state, ride);
    }
    state.counters["grounded"] = ride.bike->isGrounded();
}
BENCHMARK(BM_BicyclePasses)->Unit(benchmark::kMicrosecond);

void BM_RideFrame(benchmark::State& state) {
    EventManager::ClearAll();
    World world;
    Ride ride = BuildRide();
    for (int i = 0; i < 120; ++i)
        world.Frame(1.0 / 60);
    for (auto _ : state) {
        world.Frame(1.0 / 60);
        Rewind(state, ride);
    }
    state.counters["speed"] = ride.bike->currentSpeed();
}
BENCHMARK(BM_RideFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
