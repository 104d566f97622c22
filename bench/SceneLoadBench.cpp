// Loading a scene file of 5,000 objects (each with a component of five authored fields and
// a reference) against parsing the same JSON alone: the cost of building and validating.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"

namespace {

// Writes a synthetic scene to disk on first use, then times parsing it, loading it through
// ContentLibrary, and both back to back. Each item in the scene carries a Marker, while the groups
// around them carry no component. The fixture also registers Marker, so Content() has to run
// before a scene is loaded.
class Marker : public engine::Component {
    LONGSHOT_COMPONENT(Marker)
public:
    int id = 0;
    float weight = 0.0f;
    std::string label;
    engine::Vector3 offset{0.0f};
    engine::Ref<engine::SceneObject> next;
    static void DescribeFields(engine::FieldSet<Marker>& f) {
        // These names are the keys BenchContent writes under "fields"; renaming one means changing
        // both places.
        f.Field("id", &Marker::id).Field("weight", &Marker::weight).Field("label", &Marker::label)
            .Field("offset", &Marker::offset).Field("next", &Marker::next);
    }
};

/// Writes the bench scene once into a temporary content folder.
struct BenchContent {
    std::filesystem::path root;
    std::string text;

    BenchContent() {
        root = std::filesystem::temp_directory_path() / "longshot-scene-bench";
        std::filesystem::create_directories(root / "scenes");
        nlohmann::json objects = nlohmann::json::array();
        constexpr int Groups = 50;
        constexpr int PerGroup = 99;  // 50 groups of 1 + 99 = 5,000 objects
        for (int g = 0; g < Groups; ++g) {
            nlohmann::json children = nlohmann::json::array();
            for (int i = 0; i < PerGroup; ++i) {
                // The modulo closes each group into a ring, so the last item refers back to the
                // first: in group 3, item 98 names "Group 3/Item 0". Every reference has a target.
                const std::string next = "Group " + std::to_string(g) + "/Item " + std::to_string((i + 1) % PerGroup);
                // nlohmann::json reads a braced list of string-keyed pairs as an object and other
                // lists as arrays. The extra braces around the component therefore make an array
                // of one.
                children.push_back({{"name", "Item " + std::to_string(i)},
                                    {"position", {i, 0, g}},
                                    {"components",
                                     {{{"type", "Marker"},
                                       {"fields", {{"id", i}, {"weight", 0.5}, {"label", "item"}, {"offset", {1, 2, 3}}, {"next", next}}}}}}});
            }
            objects.push_back({{"name", "Group " + std::to_string(g)}, {"children", children}});
        }
        text = nlohmann::json{{"scene", "Bench"}, {"objects", objects}}.dump();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(root / "scenes/bench.json") << text;
        engine::ComponentRegistry::Register<Marker>();
    }
};

// The static is built on the first call. Benchmarks call this ahead of their loops, so writing the
// file is not timed.
BenchContent& Content() {
    static BenchContent content;
    return content;
}

void BM_ParseSceneJsonOnly(benchmark::State& state) {
    BenchContent& c = Content();
    for (auto _ : state) {
        // Reading the file is timed as well, because LoadScene is also given just a path.
        std::ifstream in(c.root / "scenes/bench.json");
        std::stringstream buffer;
        buffer << in.rdbuf();
        auto j = nlohmann::json::parse(buffer.str());
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_ParseSceneJsonOnly)->Unit(benchmark::kMillisecond);

void BM_LoadScene5000Objects(benchmark::State& state) {
    BenchContent& c = Content();
    // Built once outside the loop, so its construction is not timed.
    engine::ContentLibrary library(c.root);
    for (auto _ : state) {
        auto prepared = library.LoadScene("scenes/bench.json");
        benchmark::DoNotOptimize(prepared.roots.data());
    }
    state.counters["objects"] = 5000;
}
BENCHMARK(BM_LoadScene5000Objects)->Unit(benchmark::kMillisecond);

/// Both in one run, as a ratio, so machine speed cancels out.
void BM_LoadVersusParseRatio(benchmark::State& state) {
    BenchContent& c = Content();
    engine::ContentLibrary library(c.root);
    double parseSeconds = 0.0;
    double loadSeconds = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::ifstream in(c.root / "scenes/bench.json");
        std::stringstream buffer;
        buffer << in.rdbuf();
        auto j = nlohmann::json::parse(buffer.str());
        benchmark::DoNotOptimize(j);
        // Ends the parse span and starts the load span. Both results live until the end of the
        // loop body, so destroying them falls outside both spans, unlike in the two benchmarks
        // above.
        auto t1 = std::chrono::steady_clock::now();
        auto prepared = library.LoadScene("scenes/bench.json");
        benchmark::DoNotOptimize(prepared.roots.data());
        auto t2 = std::chrono::steady_clock::now();
        parseSeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // A ratio of total times, not a mean of ratios, so one odd iteration weighs only by its
    // length.
    state.counters["load_over_parse"] = loadSeconds / parseSeconds;
}
BENCHMARK(BM_LoadVersusParseRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
