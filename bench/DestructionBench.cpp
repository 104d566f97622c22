// Frame cost of a level around the three-storey house (200 fragments: 48 set loose by the
// collapse, 152 held by the destruction kit) before an explosion brings it down, at the
// collapse's peak and five seconds later, as ratios to the standing house measured in the
// same run, with the allocations per frame of each phase. The standing house and the
// rubble five seconds on are the steady states that should allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "support/AllocationCounter.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ContentLibrary.h"
#include "game/composition/GameTypes.h"
#include "game/environment/ExplosionExecutor.h"

namespace {

constexpr float Frame = 0.02f;
constexpr int Sample = 50;  // frames per measurement: one second

struct Phase {
    double secondsPerFrame = 0.0;
    double worstFrame = 0.0;
    double allocationsPerFrame = 0.0;
};

Phase Measure(engine::World& world, int frames) {
    Phase phase;
    testsupport::AllocationCounter allocations;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        const auto before = std::chrono::steady_clock::now();
        world.Step(Frame);
        const std::chrono::duration<double> one = std::chrono::steady_clock::now() - before;
        phase.worstFrame = std::max(phase.worstFrame, one.count());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    phase.secondsPerFrame = elapsed.count() / frames;
    phase.allocationsPerFrame = static_cast<double>(allocations.Count()) / frames;
    return phase;
}

void BM_CollapseOfA200FragmentHouse(benchmark::State& state) {
    game::RegisterGameTypes();
    engine::PhysicsLayers::Reset();
    engine::PhysicsLayers::SetName(8, "Building");
    engine::PhysicsLayers::SetName(9, "ExplosionDetection");
    engine::PhysicsLayers::SetName(13, "Debris");
    auto content = std::make_shared<engine::ContentLibrary>(std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content");
    content->SetLayerResolver([](std::string_view name) { return engine::PhysicsLayers::IndexOf(name); });
    const auto house = content->Load<engine::Template>("templates/buildings/house_three_storey.json");

    Phase before, peak, later, settledDown;
    int loose = 0;
    int asleep = 0;
    int settled = 0;
    for (auto _ : state) {
        engine::World world;
        engine::Scene& scene = world.CreateScene("Level");
        engine::SceneObject& ground = scene.CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({100, 1, 100});
        world.Instantiate(*house);
        world.AwakeScene(scene);
        world.StepFrames(100, Frame);  // the warm-up, and every list at its size

        before = Measure(world, Sample);
        game::ExplosionExecutor::Explode({-4.5f, 1.0f, 0.0f}, 5000.0f, 9.0f);
        peak = Measure(world, Sample);           // the first second of the collapse
        world.StepFrames(4 * Sample, Frame);      // to five seconds after the explosion
        later = Measure(world, Sample);           // the sixth second
        world.StepFrames(4 * Sample, Frame);
        settledDown = Measure(world, Sample);     // the eleventh second

        loose = 0;
        asleep = 0;
        for (engine::Rigidbody* body : world.FindAll<engine::Rigidbody>()) {
            loose += body->IsKinematic() ? 0 : 1;
            asleep += body->IsSleeping() ? 1 : 0;
        }
        settled = world.GetModule<engine::PhysicsWorld>().SettledBodyCount();
    }
    state.counters["before_us"] = before.secondsPerFrame * 1e6;
    state.counters["peak_us"] = peak.secondsPerFrame * 1e6;
    state.counters["peak_worst_us"] = peak.worstFrame * 1e6;
    state.counters["after5s_us"] = later.secondsPerFrame * 1e6;
    state.counters["peak_ratio"] = peak.secondsPerFrame / before.secondsPerFrame;
    state.counters["after5s_ratio"] = later.secondsPerFrame / before.secondsPerFrame;
    state.counters["after10s_us"] = settledDown.secondsPerFrame * 1e6;
    state.counters["after10s_ratio"] = settledDown.secondsPerFrame / before.secondsPerFrame;
    state.counters["allocs_per_frame_after10s"] = settledDown.allocationsPerFrame;
    state.counters["allocs_per_frame_before"] = before.allocationsPerFrame;
    state.counters["allocs_per_frame_peak"] = peak.allocationsPerFrame;
    state.counters["allocs_per_frame_after5s"] = later.allocationsPerFrame;
    state.counters["loose_bodies"] = loose;
    state.counters["asleep_at_end"] = asleep;
    state.counters["settled_at_end"] = settled;
    engine::PhysicsLayers::Reset();
}
BENCHMARK(BM_CollapseOfA200FragmentHouse)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
