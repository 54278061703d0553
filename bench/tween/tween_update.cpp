// The tween service's cost per frame with many running tweens, half on transforms, half on values.
// Budget: under 0.5 ms per frame for 5,000 tweens (Release).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"

using namespace engine;

namespace {

void BM_TweenPass(benchmark::State& state) {
    World world;
    const int count = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<size_t>(count / 2), 0.0f);
    for (int i = 0; i < count / 2; ++i) {
        Transform& t = GameObject::Create("coin").transform();
        Tweens().LocalMove(t, {0, 1, 0}, 1 + i % 7).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
        float* v = &values[static_cast<size_t>(i)];
        Tweens()
            .To<float>([v] { return *v; }, [v](const float& x) { *v = x; }, 1, 2)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Restart);
    }
    world.Frame(1.0 / 60); // every tween starts
    TweenSystem& tweens = Tweens();
    for (auto _ : state) {
        world.time().deltaTime = 1.0f / 60;
        tweens.OnAfterUpdate();
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(tweens.activeCount());
}
BENCHMARK(BM_TweenPass)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
