// The engine's own cost per frame for many active behaviours whose updates do nothing.
// Budget: under 0.5 ms per frame for 10,000 behaviours (Release).
#include <benchmark/benchmark.h>

#include "platform/core/World.h"

using namespace engine;

namespace {

struct Idle : Behaviour {
    SPOKES_COMPONENT(Idle)
public:
    void Update() override { benchmark::ClobberMemory(); }
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

void BM_FrameWithIdleBehaviours(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    // Ten behaviours an object, in a shallow hierarchy, like a level's riders and props.
    for (int i = 0; i < count / 10; ++i) {
        GameObject& o = GameObject::Create("obj");
        for (int k = 0; k < 10; ++k)
            o.AddComponent<Idle>();
    }
    world.Frame(1.0 / 60); // starts
    for (auto _ : state)
        world.Frame(1.0 / 60);
    state.counters["behaviours"] = static_cast<double>(world.behaviourCount());
}
BENCHMARK(BM_FrameWithIdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
