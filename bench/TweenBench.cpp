// Tween updates: a frame advancing 1,000 running tweens (half float values, half
// transform moves), and what a steady-state frame allocates (nothing).
#include <benchmark/benchmark.h>

#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace {

void BM_FrameOf1000Tweens(benchmark::State& state) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Bench");
    world.AwakeScene(scene);
    std::vector<float> values(500, 0.0f);
    for (int i = 0; i < 500; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        engine::Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0e6f).SetEase(engine::Ease::InOutSine);
        engine::SceneObject& o = scene.CreateObject("Mover");
        engine::Tween::Move(o.GetTransform(), engine::Vector3(100.0f, 0.0f, 0.0f), 1.0e6f);
    }
    world.StepFrames(3, 1.0f / 60.0f);  // every tween has started

    testsupport::AllocationCounter allocations;
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations()));
    state.counters["tweens"] = 1000;
}
BENCHMARK(BM_FrameOf1000Tweens);

}  // namespace
