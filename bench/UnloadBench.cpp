// Unloading a scene of 5,000 objects against unloading one of 20,000 built the same way, in
// the same run: four times the objects must cost about four times as much (ratio near 4), not
// sixteen. Objects stand in groups of ten (a root and nine children), each with a box collider
// and a mesh renderer, as a level's props do. Building each scene is timed too, for the same
// ratio on the way in; allocations are counted per unload.
//
// The same for destroying 5,000 against 20,000 siblings in one frame, once as the children of
// one parent and once as roots of a scene (shots, effects and fragments all come and go as
// roots): with a tenth of the siblings kept, between the destroyed ones, so that the rest
// must keep their order.
//
// BM_UnloadAfterPlay5000Versus20000 unloads the scenes after some frames of play instead.
//
// Each case runs several times, the sizes taking turns, and each figure is the median of its
// runs: a run that another process on the machine slowed down moves neither side's figure.
//
// Each case is timed twice: right after building (warm: a small level's objects are still in
// the processor's caches, a large one's no longer fit, so the ratio also measures the cache
// size) and after the caches were filled with other data (cold: as for a level that has been
// played for a while, both sizes read their objects from memory, and the ratio measures how
// the work grows). The cold ratios are the ones to hold near 4.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

namespace {

// Fills the caches with other data: three times the size of the largest cache of the machines
// this runs on (32 MiB), so that none of what was built before stays in it.
void EvictCaches() {
    static std::vector<unsigned char> other(96u << 20);
    for (std::size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<unsigned char>(other[i] + 1);
    benchmark::DoNotOptimize(other.data());
    benchmark::ClobberMemory();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Timed {
    double buildSeconds = 0.0;
    double unloadSeconds = 0.0;
    std::uint64_t unloadAllocations = 0;
};

Timed BuildAndUnload(int objects, bool cold, int stepsOfPlay = 0) {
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
    // Frames of play: the broadphase files the colliders in its tree of resting proxies.
    for (int i = 0; i < stepsOfPlay; ++i) world.Step(1.0f / 60.0f);
    if (cold) EvictCaches();
    const auto unloading = std::chrono::steady_clock::now();
    {
        testsupport::AllocationCounter scope;
        world.UnloadScene(scene);
        timed.unloadAllocations = scope.Count();
    }
    const auto unloaded = std::chrono::steady_clock::now();
    timed.buildSeconds = std::chrono::duration<double>(built - start).count();
    timed.unloadSeconds = std::chrono::duration<double>(unloaded - unloading).count();
    return timed;
}

void BM_UnloadScene5000Versus20000(benchmark::State& state) {
    BuildAndUnload(5000, false);  // warm-up
    std::vector<double> small, large, smallWarm, largeWarm, smallBuild, largeBuild;
    std::uint64_t smallAllocations = 0, largeAllocations = 0;
    for (auto _ : state) {
        const Timed a = BuildAndUnload(5000, true);
        const Timed b = BuildAndUnload(20000, true);
        const Timed c = BuildAndUnload(5000, false);
        const Timed d = BuildAndUnload(20000, false);
        small.push_back(a.unloadSeconds);
        large.push_back(b.unloadSeconds);
        smallWarm.push_back(c.unloadSeconds);
        largeWarm.push_back(d.unloadSeconds);
        for (const Timed* t : {&a, &c}) smallBuild.push_back(t->buildSeconds);
        for (const Timed* t : {&b, &d}) largeBuild.push_back(t->buildSeconds);
        smallAllocations += a.unloadAllocations + c.unloadAllocations;
        largeAllocations += b.unloadAllocations + d.unloadAllocations;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["unload5k_ms"] = Median(small) * 1e3;
    state.counters["unload20k_ms"] = Median(large) * 1e3;
    state.counters["unload_ratio"] = Median(large) / Median(small);
    state.counters["unload5k_warm_ms"] = Median(smallWarm) * 1e3;
    state.counters["unload20k_warm_ms"] = Median(largeWarm) * 1e3;
    state.counters["unload_ratio_warm"] = Median(largeWarm) / Median(smallWarm);
    state.counters["build5k_ms"] = Median(smallBuild) * 1e3;
    state.counters["build20k_ms"] = Median(largeBuild) * 1e3;
    state.counters["build_ratio"] = Median(largeBuild) / Median(smallBuild);
    state.counters["unload20k_allocs_per_object"] = static_cast<double>(largeAllocations) / (iterations * 40000.0);
    state.counters["unload5k_allocs_per_object"] = static_cast<double>(smallAllocations) / (iterations * 10000.0);
}
BENCHMARK(BM_UnloadScene5000Versus20000)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same after five frames of play, as a level unloads after it was played: the colliders
// then stand in the physics broadphase's tree of resting proxies, and they must leave it in
// time proportional to their number too.
void BM_UnloadAfterPlay5000Versus20000(benchmark::State& state) {
    constexpr int StepsOfPlay = 5;
    BuildAndUnload(5000, false, StepsOfPlay);  // warm-up
    std::vector<double> small, large, smallWarm, largeWarm;
    std::uint64_t smallAllocations = 0, largeAllocations = 0;
    for (auto _ : state) {
        const Timed a = BuildAndUnload(5000, true, StepsOfPlay);
        const Timed b = BuildAndUnload(20000, true, StepsOfPlay);
        const Timed c = BuildAndUnload(5000, false, StepsOfPlay);
        const Timed d = BuildAndUnload(20000, false, StepsOfPlay);
        small.push_back(a.unloadSeconds);
        large.push_back(b.unloadSeconds);
        smallWarm.push_back(c.unloadSeconds);
        largeWarm.push_back(d.unloadSeconds);
        smallAllocations += a.unloadAllocations + c.unloadAllocations;
        largeAllocations += b.unloadAllocations + d.unloadAllocations;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["unload5k_ms"] = Median(small) * 1e3;
    state.counters["unload20k_ms"] = Median(large) * 1e3;
    state.counters["unload_ratio"] = Median(large) / Median(small);
    state.counters["unload5k_warm_ms"] = Median(smallWarm) * 1e3;
    state.counters["unload20k_warm_ms"] = Median(largeWarm) * 1e3;
    state.counters["unload_ratio_warm"] = Median(largeWarm) / Median(smallWarm);
    state.counters["unload20k_allocs_per_object"] = static_cast<double>(largeAllocations) / (iterations * 40000.0);
    state.counters["unload5k_allocs_per_object"] = static_cast<double>(smallAllocations) / (iterations * 10000.0);
}
BENCHMARK(BM_UnloadAfterPlay5000Versus20000)->Unit(benchmark::kMillisecond)->Iterations(7);

struct Destroyed {
    double seconds = 0.0;
    std::uint64_t allocations = 0;
    bool orderKept = false;
};

// `count` siblings with a collider and a renderer each, and one kept after every ten of them;
// the frame that destroys every one of the `count`, in the order they were made, is timed.
Destroyed DestroySiblings(int count, bool asRoots, bool cold) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    world.AwakeScene(scene);
    engine::SceneObject& parent = scene.CreateObject("Parent");
    std::vector<engine::SceneObject*> doomed;
    doomed.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = "Item " + std::to_string(i);
        engine::SceneObject& o = asRoots ? scene.CreateObject(name) : parent.CreateChild(name);
        o.GetTransform().SetPosition({static_cast<float>(i % 100) * 2.0f, 0.0f, static_cast<float>(i / 100) * 2.0f});
        o.AddComponent<engine::BoxCollider>();
        o.AddComponent<engine::MeshRenderer>();
        doomed.push_back(&o);
        if (i % 10 == 9) {
            const std::string kept = "Kept " + std::to_string(i / 10);
            if (asRoots) {
                scene.CreateObject(kept);
            } else {
                parent.CreateChild(kept);
            }
        }
    }
    // The level stands for a few frames first, as a level's props have when they go.
    world.StepFrames(3, engine::Clock::FixedDeltaTime);
    if (cold) EvictCaches();
    Destroyed result;
    const auto start = std::chrono::steady_clock::now();
    {
        testsupport::AllocationCounter scope;
        for (engine::SceneObject* o : doomed) world.Destroy(*o);
        world.Step(engine::Clock::FixedDeltaTime);
        result.allocations = scope.Count();
    }
    const auto& left = asRoots ? scene.RootObjects() : parent.Children();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // What is left: the kept ones in the order they were made (and the parent, among the roots).
    std::vector<std::string> expected;
    if (asRoots) expected.push_back("Parent");
    for (int k = 0; k < count / 10; ++k) expected.push_back("Kept " + std::to_string(k));
    result.orderKept = left.size() == expected.size() &&
                       std::equal(left.begin(), left.end(), expected.begin(),
                                  [](const auto& o, const std::string& name) { return o->Name() == name; });
    return result;
}

void BM_DestroySiblings5000Versus20000(benchmark::State& state) {
    DestroySiblings(5000, false, false);  // warm-up
    // Medians of children and roots, cold and warm, for 5,000 and 20,000.
    std::vector<double> times[2][2][2];
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        for (int roots = 0; roots < 2; ++roots) {
            for (int cold = 1; cold >= 0; --cold) {
                for (int large = 0; large < 2; ++large) {
                    const Destroyed d = DestroySiblings(large != 0 ? 20000 : 5000, roots != 0, cold != 0);
                    if (!d.orderKept) {
                        state.SkipWithError("the siblings left are not the kept ones in their order");
                        return;
                    }
                    times[roots][cold][large].push_back(d.seconds);
                    if (large != 0) allocations += d.allocations;
                }
            }
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    const char* places[2] = {"children", "roots"};
    for (int roots = 0; roots < 2; ++roots) {
        const std::string place = places[roots];
        const double small = Median(times[roots][1][0]), large = Median(times[roots][1][1]);
        const double smallWarm = Median(times[roots][0][0]), largeWarm = Median(times[roots][0][1]);
        state.counters[place + "5k_ms"] = small * 1e3;
        state.counters[place + "20k_ms"] = large * 1e3;
        state.counters[place + "_ratio"] = large / small;
        state.counters[place + "_ratio_warm"] = largeWarm / smallWarm;
    }
    state.counters["destroy20k_allocs_per_object"] = static_cast<double>(allocations) / (iterations * 80000.0);
}
BENCHMARK(BM_DestroySiblings5000Versus20000)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
