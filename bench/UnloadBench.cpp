// Unloading a scene of 5,000 objects against unloading one of 20,000 built the same way, in
// the same run: four times the objects must cost about four times as much (ratio near 4), not
// sixteen. Objects stand in groups of ten (a root and nine children), each with a box collider
// and a mesh renderer, as a level's props do. Building each scene is timed too, for the same
// ratio on the way in; allocations are counted per unload.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

namespace {

struct Timed {
    double buildSeconds = 0.0;
    double unloadSeconds = 0.0;
    std::uint64_t unloadAllocations = 0;
};

Timed BuildAndUnload(int objects) {
    engine::World world;
    Timed timed;
    const auto start = std::chrono::steady_clock::now();
    engine::Scene& scene = world.CreateScene("Level");
    world.AwakeScene(scene);
    for (int g = 0; g < objects / 10; ++g) {
        engine::SceneObject& root = scene.CreateObject("Group " + std::to_string(g));
        root.GetTransform().SetPosition({static_cast<float>(g % 100) * 12.0f, 0.0f, static_cast<float>(g / 100) * 12.0f});
        for (int i = 0; i < 10; ++i) {
            engine::SceneObject& o = i == 0 ? root : root.CreateChild("Item " + std::to_string(i));
            if (i > 0) o.GetTransform().SetLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
            o.AddComponent<engine::BoxCollider>();
            o.AddComponent<engine::MeshRenderer>();
        }
    }
    const auto built = std::chrono::steady_clock::now();
    {
        testsupport::AllocationCounter scope;
        world.UnloadScene(scene);
        timed.unloadAllocations = scope.Count();
    }
    const auto unloaded = std::chrono::steady_clock::now();
    timed.buildSeconds = std::chrono::duration<double>(built - start).count();
    timed.unloadSeconds = std::chrono::duration<double>(unloaded - built).count();
    return timed;
}

void BM_UnloadScene5000Versus20000(benchmark::State& state) {
    BuildAndUnload(5000);  // warm-up
    double small = 0.0, large = 0.0, smallBuild = 0.0, largeBuild = 0.0;
    std::uint64_t smallAllocations = 0, largeAllocations = 0;
    for (auto _ : state) {
        const Timed a = BuildAndUnload(5000);
        const Timed b = BuildAndUnload(20000);
        small += a.unloadSeconds;
        large += b.unloadSeconds;
        smallBuild += a.buildSeconds;
        largeBuild += b.buildSeconds;
        smallAllocations += a.unloadAllocations;
        largeAllocations += b.unloadAllocations;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["unload5k_ms"] = small * 1e3 / iterations;
    state.counters["unload20k_ms"] = large * 1e3 / iterations;
    state.counters["unload_ratio"] = large / small;
    state.counters["build5k_ms"] = smallBuild * 1e3 / iterations;
    state.counters["build20k_ms"] = largeBuild * 1e3 / iterations;
    state.counters["build_ratio"] = largeBuild / smallBuild;
    state.counters["unload20k_allocs_per_object"] = static_cast<double>(largeAllocations) / (iterations * 20000.0);
    state.counters["unload5k_allocs_per_object"] = static_cast<double>(smallAllocations) / (iterations * 5000.0);
}
BENCHMARK(BM_UnloadScene5000Versus20000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
