// Cost of the frame loop itself: a scene of 1,000 components that each do a trivial
// every-frame step, and the allocations a steady-state frame makes (should be none).
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"

namespace {

class Spinner : public engine::Component {
    LONGSHOT_COMPONENT(Spinner)
public:
    float angle = 0.0f;

protected:
    void OnUpdate() override { angle += 90.0f * engine::Clock::Current().DeltaTime(); }
};

void BM_FrameOf1000Updates(benchmark::State& state) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Bench");
    for (int i = 0; i < 1000; ++i) scene.CreateObject("Spinner").AddComponent<Spinner>();
    world.AwakeScene(scene);
    world.StepFrames(3, 1.0f / 60.0f);  // first-frame steps and list growth are done now

    testsupport::AllocationCounter allocations;
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations()));
    state.counters["components"] = 1000;
}
BENCHMARK(BM_FrameOf1000Updates);

}  // namespace
