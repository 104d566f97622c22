// Cost of moving agents: one frame of 30 agents walking to and fro across a floor with
// crates, through our NavigationWorld (components, arrival, transforms, turning) against
// Detour's crowd update alone on an equivalent crowd over the same mesh. Reports both
// times per frame, their ratio and our allocations per frame, all from one run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationInternal.h"
#include "engine/navigation/NavigationWorld.h"

namespace {

constexpr int Agents = 30;
constexpr float Dt = 0.02f;
constexpr int FramesPerRound = 50;

// Agent i walks between a point on the left and one on the right of a 40 x 40 floor.
engine::Vector3 Endpoint(int agent, bool right) {
    // Lanes lie one unit apart: agent 0 at z = -14, agent 29 at z = 15, inside the floor's -20 to
    // 20. Raising Agents past 34 would put lanes beyond the edge.
    const float z = -14.0f + static_cast<float>(agent) * 1.0f;
    return {right ? 15.0f : -15.0f, 0.0f, z};
}

struct Level {
    engine::World world;
    // Points into `world`, as `agents` does, so neither may be used once the world is gone.
    engine::NavigationWorld* navigation = nullptr;
    std::vector<engine::NavMeshAgent*> agents;
    std::array<bool, Agents> headingRight{};

    Level() {
        engine::Scene& scene = world.CreateScene("Bench");
        world.AwakeScene(scene);
        engine::SceneObject& floor = scene.CreateObject("Floor");
        // Centred half a unit down and one unit thick, the floor has its top at y = 0, the height
        // Endpoint returns.
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<engine::NavMeshSource>().SetSize({40.0f, 1.0f, 40.0f});
        for (int i = 0; i < 12; ++i) {
            engine::SceneObject& crate = scene.CreateObject("Crate" + std::to_string(i));
            // Columns at x = -8, -3, 2 and 7, rows at z = -9, 0 and 9: crate 6 stands at x = 2, z
            // = 0. Agents 5, 14 and 23 have their lanes straight through a row and must steer
            // round it.
            crate.GetTransform().SetPosition({-8.0f + static_cast<float>(i % 4) * 5.0f, 0.75f,
                                              -9.0f + static_cast<float>(i / 4) * 9.0f});
            auto& source = crate.AddComponent<engine::NavMeshSource>();
            source.SetKind(engine::NavMeshSourceKind::Obstacle);
            source.SetSize({1.5f, 1.5f, 1.5f});
        }
        navigation = &world.GetModule<engine::NavigationWorld>();
        // Built once the floor and all crates exist and before the first agent asks for a path.
        navigation->Build();
        for (int i = 0; i < Agents; ++i) {
            engine::SceneObject& o = scene.CreateObject("Agent" + std::to_string(i));
            o.GetTransform().SetPosition(Endpoint(i, false));
            agents.push_back(&o.AddComponent<engine::NavMeshAgent>());
            // Must agree with the destination set next, because Frame flips the flag before
            // choosing the new end.
            headingRight[static_cast<std::size_t>(i)] = true;
            agents.back()->SetDestination(Endpoint(i, true));
        }
    }

    // One frame: the crowd moves, and agents that arrived turn back.
    void Frame() {
        // Calls the navigation phase directly instead of stepping the world, so the timing holds
        // no other module's work.
        navigation->OnPhase(engine::FramePhase::Update, Dt);
        for (int i = 0; i < Agents; ++i) {
            engine::NavMeshAgent& agent = *agents[static_cast<std::size_t>(i)];
            // Arrival is read as having neither a path nor a request under way. Without the
            // pending test, an agent still waiting for its path could be turned round again.
            if (agent.PathPending() || agent.HasPath()) continue;
            bool& right = headingRight[static_cast<std::size_t>(i)];
            right = !right;
            agent.SetDestination(Endpoint(i, right));
        }
    }
};

// The same agents straight on Detour: a crowd over the same mesh, the same parameters,
// turned back at the same distance.
struct RawCrowd {
    engine::detail::CrowdPtr crowd{dtAllocCrowd()};
    // Borrowed from the NavigationWorld along with the mesh, so the Level has to outlive this
    // crowd.
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::array<bool, Agents> headingRight{};
    std::array<engine::Vector3, Agents> targets{};

    explicit RawCrowd(engine::NavigationWorld& navigation) {
        engine::detail::NavigationEngine& engine = navigation.Engine();
        crowd->init(Agents, 0.5f, engine.mesh.get());
        // Starts from the crowd's own set 0 and changes four fields. The agents use that set
        // because `p{}` leaves their avoidance type at 0.
        dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
        avoidance.velBias = 0.5f;
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &avoidance);
        query = engine.query.get();
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = 6.0f;
        p.pathOptimizationRange = 15.0f;
        // Separation is not among the flags, and its weight stays zero from `p{}`.
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE;
        for (int i = 0; i < Agents; ++i) {
            // An empty crowd hands out slots from 0 upwards, so agent i gets index i, which
            // Request and Frame rely on.
            crowd->addAgent(engine::detail::ToDetour(Endpoint(i, false)), &p);
            headingRight[static_cast<std::size_t>(i)] = true;
            Request(i, Endpoint(i, true));
        }
    }

    void Request(int i, const engine::Vector3& point) {
        const float extents[3] = {1.0f, 2.0f, 1.0f};
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(engine::detail::ToDetour(point), extents, &filter, &ref, nearest);
        crowd->requestMoveTarget(i, ref, nearest);
        // Keeps the point snapped to the mesh, not the one asked for: the mesh surface may lie at
        // a slightly different height, and Frame's 0.05 test would then never pass.
        targets[static_cast<std::size_t>(i)] = engine::detail::FromDetour(nearest);
    }

    void Frame() {
        crowd->update(Dt, nullptr);
        for (int i = 0; i < Agents; ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            if (glm::distance(engine::detail::FromDetour(ag->npos), targets[static_cast<std::size_t>(i)]) > 0.05f) continue;
            bool& right = headingRight[static_cast<std::size_t>(i)];
            right = !right;
            Request(i, Endpoint(i, right));
        }
    }
};

template <class F>
double SecondsPerFrame(F&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < FramesPerRound; ++f) frame();
    // One pair of clock reads covers the whole round, which keeps the clock's own cost out of the
    // per-frame figure.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / FramesPerRound;
}

void BM_NavigationFrameOf30Agents(benchmark::State& state) {
    Level level;
    // Declared after `level`, hence destroyed before the mesh and query it borrows.
    RawCrowd raw(*level.navigation);
    // Warm up: paths found, path queue and crowd buffers in use.
    for (int f = 0; f < 100; ++f) {
        level.Frame();
        raw.Frame();
    }
    double ours = 0.0;
    double detour = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        testsupport::AllocationCounter scope;
        ours += SecondsPerFrame([&] { level.Frame(); });
        // Read before the Detour half runs, so only our frames are counted.
        allocations += scope.Count();
        detour += SecondsPerFrame([&] { raw.Frame(); });
    }
    // `ours` and `detour` add up one per-frame mean for each iteration, so they are divided by
    // iterations alone; `allocations` is a plain total and is divided by frames, 500 of them after
    // 10 iterations.
    const double rounds = static_cast<double>(state.iterations());
    state.counters["ours_us_per_frame"] = ours * 1e6 / rounds;
    state.counters["detour_us_per_frame"] = detour * 1e6 / rounds;
    state.counters["ratio"] = ours / detour;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / (rounds * FramesPerRound);
    state.counters["agents"] = Agents;
}
BENCHMARK(BM_NavigationFrameOf30Agents);

}  // namespace
