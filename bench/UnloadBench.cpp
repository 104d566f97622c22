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
// Each case runs several times, the sizes taking turns, and each figure is the median of its
// runs: a run that another process on the machine slowed down moves neither side's figure.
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
    std::vector<double> small, large, smallBuild, largeBuild;
    std::uint64_t smallAllocations = 0, largeAllocations = 0;
    for (auto _ : state) {
        const Timed a = BuildAndUnload(5000);
        const Timed b = BuildAndUnload(20000);
        small.push_back(a.unloadSeconds);
        large.push_back(b.unloadSeconds);
        smallBuild.push_back(a.buildSeconds);
        largeBuild.push_back(b.buildSeconds);
        smallAllocations += a.unloadAllocations;
        largeAllocations += b.unloadAllocations;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["unload5k_ms"] = Median(small) * 1e3;
    state.counters["unload20k_ms"] = Median(large) * 1e3;
    state.counters["unload_ratio"] = Median(large) / Median(small);
    state.counters["build5k_ms"] = Median(smallBuild) * 1e3;
    state.counters["build20k_ms"] = Median(largeBuild) * 1e3;
    state.counters["build_ratio"] = Median(largeBuild) / Median(smallBuild);
    state.counters["unload20k_allocs_per_object"] = static_cast<double>(largeAllocations) / (iterations * 20000.0);
    state.counters["unload5k_allocs_per_object"] = static_cast<double>(smallAllocations) / (iterations * 5000.0);
}
BENCHMARK(BM_UnloadScene5000Versus20000)->Unit(benchmark::kMillisecond)->Iterations(7);

struct Destroyed {
    double seconds = 0.0;
    std::uint64_t allocations = 0;
    bool orderKept = false;
};

// `count` siblings with a collider and a renderer each, and one kept after every ten of them;
// the frame that destroys every one of the `count`, in the order they were made, is timed.
Destroyed DestroySiblings(int count, bool asRoots) {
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
    DestroySiblings(5000, false);  // warm-up
    std::vector<double> children5k, children20k, roots5k, roots20k;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const Destroyed a = DestroySiblings(5000, false);
        const Destroyed b = DestroySiblings(20000, false);
        const Destroyed c = DestroySiblings(5000, true);
        const Destroyed d = DestroySiblings(20000, true);
        if (!a.orderKept || !b.orderKept || !c.orderKept || !d.orderKept) {
            state.SkipWithError("the siblings left are not the kept ones in their order");
            return;
        }
        children5k.push_back(a.seconds);
        children20k.push_back(b.seconds);
        roots5k.push_back(c.seconds);
        roots20k.push_back(d.seconds);
        allocations += b.allocations + d.allocations;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["children5k_ms"] = Median(children5k) * 1e3;
    state.counters["children20k_ms"] = Median(children20k) * 1e3;
    state.counters["children_ratio"] = Median(children20k) / Median(children5k);
    state.counters["roots5k_ms"] = Median(roots5k) * 1e3;
    state.counters["roots20k_ms"] = Median(roots20k) * 1e3;
    state.counters["roots_ratio"] = Median(roots20k) / Median(roots5k);
    state.counters["destroy20k_allocs_per_object"] = static_cast<double>(allocations) / (iterations * 40000.0);
}
BENCHMARK(BM_DestroySiblings5000Versus20000)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
