// Cost of our agents' layer: one frame of a level with 30 enemies from the shipped template,
// alerted, half of them running to far positions and half shooting at the player, all
// animated with posed bones, their bullets in flight — the whole World::Step (state machines,
// views, animators with poses and events, navigation agents, colliders following the bones,
// bullets, health bars). The baseline is the same frame without our layer: a Detour crowd of 30
// agents walking the same kind of floor and a Bullet world stepping the same number of static
// boxes and flying spheres. Reports both times per frame, their ratio, our allocations per
// frame, and the allocations of the steady frames: those in which no bullet was fired, hit the
// player or reached the end of its life (every shot spawns a new bullet object by design, and a
// hit redraws the HUD's health and starts its damage indicator's timer; those frames allocate,
// the others must not).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/AllocationCounter.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/navigation/NavigationInternal.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/agents/AgentAnimEventsListener.h"
#include "game/composition/GameTypes.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerController.h"

namespace {

constexpr int Agents = 30;
constexpr float Dt = 0.02f;
constexpr int FramesPerRound = 50;

/// The test level of the agents' tests with its three figures replaced by 30 enemies on a
/// grid; the odd ones have a destination 30 units away, the even ones shoot from where they
/// stand.
class AgentsLevel {
public:
    AgentsLevel() {
        const std::filesystem::path source(LONGSHOT_SOURCE_DIR);
        const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy(source / "content", _dir.Path(), options);
        std::filesystem::copy(source / "tests/game/agents/content", _dir.Path(), options);
        nlohmann::json level = nlohmann::json::parse(std::ifstream(_dir.Path() / "scenes/level.json"));
        nlohmann::json& content = level["objects"][3]["children"][0]["children"];
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& o : content) {
            if (!o.contains("instance")) kept.push_back(o);
        }
        nlohmann::json points = nlohmann::json::array();
        for (int i = 0; i < Agents; ++i) {
            const float x = -14.0f + static_cast<float>(i % 10) * 3.0f;
            const float z = -4.0f + static_cast<float>(i / 10) * 4.0f;
            nlohmann::json enemy = {{"name", "Enemy " + std::to_string(i)},
                                    {"instance", "templates/agents/enemy.json"},
                                    {"position", {x, 0.0f, z}}};
            if (i % 2 == 1) {
                points.push_back({{"name", "Far " + std::to_string(i)}, {"position", {-x, 0.0f, 28.0f}}});
                enemy["overrides"] = {{"AgentView", {{"_targetPosition", "Content/Level 1/Far/Far " + std::to_string(i)}}}};
            }
            kept.push_back(enemy);
        }
        kept.push_back({{"name", "Far"}, {"children", points}});
        content = kept;
        std::ofstream(_dir.Path() / "scenes/bench.json") << level.dump();

        engine::Screen::SetSize(800, 600);
        game::RegisterGameTypes();
        _content = std::make_shared<engine::ContentLibrary>(_dir.Path());
        engine::EngineContent::LoadLayers(*_content, "layers.json");
        auto& manager = world.GetModule<engine::SceneManager>();
        manager.SetContent(_content);
        manager.SetBuildList({{"Boot", "scenes/boot.json"}, {"Bench", "scenes/bench.json"}});
        _project = _content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*_project);
        manager.LoadSceneNow("Boot");
        manager.LoadSceneNow("Bench");
        world.StepFrames(5, Dt);
        for (auto* listener : world.ActiveScene().FindAll<game::AgentAnimEventsListener>(true)) {
            _shotSubscriptions.push_back(listener->onShot.Subscribe([this] { ++shots; }));
        }
        // The bullets fly past the player's body into the distance (and end their lives there),
        // so the fight goes on for as long as the benchmark runs.
        world.ActiveScene().Find("Positions/Position 1/Player/Hitbox")->GetComponent<engine::Collider>()->SetEnabled(false);
        game::GunController::Current()->OnShot.Raise();  // everyone is alerted at once
    }

    void Frame() { world.Step(Dt); }

    /// Objects at the root of the level scene: fired bullets join them and spent ones leave.
    std::size_t Roots() { return world.ActiveScene().RootObjects().size(); }
    /// The player's health.
    int Health() {
        return world.GetModule<engine::Composition>().SceneContainer(world.ActiveScene())->Resolve<game::PlayerController>().Health();
    }

    engine::World world;
    int shots = 0;

private:
    engine::ScopedDataDirectory _dir;
    std::shared_ptr<engine::ContentLibrary> _content;
    std::shared_ptr<engine::Template> _project;
    std::vector<engine::Subscription> _shotSubscriptions;
};

/// The frame without our layer: a Detour crowd of 30 walking agents over the level's navigation
/// mesh, and a Bullet world stepping as many static boxes as the figures have body colliders
/// plus 40 small spheres in flight.
class RawFrame {
public:
    explicit RawFrame(engine::NavigationWorld& navigation)
        : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_solver, &_configuration) {
        engine::detail::NavigationEngine& engine = navigation.Engine();
        _crowd->init(Agents, 0.5f, engine.mesh.get());
        _query = engine.query.get();
        dtCrowdAgentParams p{};
        p.radius = 0.35f;
        p.height = 1.8f;
        p.maxAcceleration = 10.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = 4.2f;
        p.pathOptimizationRange = 10.5f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE;
        for (int i = 0; i < Agents; ++i) {
            const float x = -14.0f + static_cast<float>(i % 10) * 3.0f;
            const float z = -4.0f + static_cast<float>(i / 10) * 4.0f;
            _start[static_cast<std::size_t>(i)] = {x, 0.0f, z};
            _end[static_cast<std::size_t>(i)] = {-x, 0.0f, 28.0f};
            _crowd->addAgent(engine::detail::ToDetour(_start[static_cast<std::size_t>(i)]), &p);
            Request(i, _end[static_cast<std::size_t>(i)]);
        }
        _box = std::make_unique<btBoxShape>(btVector3(0.1f, 0.2f, 0.1f));
        _sphere = std::make_unique<btSphereShape>(0.05f);
        for (int i = 0; i < Agents * 13; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, _box.get());
            info.m_startWorldTransform.setOrigin(btVector3(static_cast<float>(i % 40) - 20.0f, 1.0f, static_cast<float>(i / 40)));
            _bodies.push_back(std::make_unique<btRigidBody>(info));
            _world.addRigidBody(_bodies.back().get());
        }
        for (int i = 0; i < 40; ++i) {
            btVector3 inertia;
            _sphere->calculateLocalInertia(0.02f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(0.02f, nullptr, _sphere.get(), inertia);
            info.m_startWorldTransform.setOrigin(btVector3(static_cast<float>(i) - 20.0f, 3.0f, 0.0f));
            _bodies.push_back(std::make_unique<btRigidBody>(info));
            _bodies.back()->setLinearVelocity(btVector3(0.0f, 0.0f, -150.0f));
            _world.addRigidBody(_bodies.back().get());
        }
    }
    ~RawFrame() {
        for (auto& body : _bodies) _world.removeRigidBody(body.get());
    }

    void Frame() {
        _crowd->update(Dt, nullptr);
        _world.stepSimulation(Dt, 0);
        for (std::size_t i = Agents * 13; i < _bodies.size(); ++i) {
            btRigidBody& b = *_bodies[i];
            if (b.getWorldTransform().getOrigin().z() < -40.0f) {
                btTransform t = b.getWorldTransform();
                t.setOrigin(btVector3(t.getOrigin().x(), 3.0f, 0.0f));
                b.setWorldTransform(t);
            }
        }
    }

private:
    void Request(int i, const engine::Vector3& point) {
        const float extents[3] = {1.0f, 2.0f, 1.0f};
        dtPolyRef ref = 0;
        float nearest[3];
        _query->findNearestPoly(engine::detail::ToDetour(point), extents, &_filter, &ref, nearest);
        _crowd->requestMoveTarget(i, ref, nearest);
    }

    engine::detail::CrowdPtr _crowd{dtAllocCrowd()};
    dtNavMeshQuery* _query = nullptr;
    dtQueryFilter _filter;
    std::array<engine::Vector3, Agents> _start{};
    std::array<engine::Vector3, Agents> _end{};
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    std::unique_ptr<btBoxShape> _box;
    std::unique_ptr<btSphereShape> _sphere;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
};

void BM_AgentsFrameOf30(benchmark::State& state) {
    AgentsLevel level;
    RawFrame raw(level.world.GetModule<engine::NavigationWorld>());
    // Warm up: reactions over, runners on their way, shooters firing, buffers sized.
    for (int f = 0; f < 250; ++f) {
        level.Frame();
        raw.Frame();
    }
    double ours = 0.0;
    double baseline = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t quietAllocations = 0;
    int quietFrames = 0;
    int shots = 0;
    const int shotsAtStart = level.shots;
    for (auto _ : state) {
        for (int f = 0; f < FramesPerRound; ++f) {
            const int shotsBefore = level.shots;
            const std::size_t rootsBefore = level.Roots();
            const int healthBefore = level.Health();
            std::uint64_t frameAllocations = 0;
            const auto start = std::chrono::steady_clock::now();
            {
                testsupport::AllocationCounter scope;
                level.Frame();
                frameAllocations = scope.Count();
            }
            const auto middle = std::chrono::steady_clock::now();
            raw.Frame();
            const auto end = std::chrono::steady_clock::now();
            ours += std::chrono::duration<double>(middle - start).count();
            baseline += std::chrono::duration<double>(end - middle).count();
            allocations += frameAllocations;
            if (level.shots == shotsBefore && level.Roots() == rootsBefore && level.Health() == healthBefore) {
                quietAllocations += frameAllocations;
                ++quietFrames;
            }
        }
    }
    shots = level.shots - shotsAtStart;
    const double frames = static_cast<double>(state.iterations()) * FramesPerRound;
    state.counters["ours_us_per_frame"] = ours * 1e6 / frames;
    state.counters["raw_us_per_frame"] = baseline * 1e6 / frames;
    state.counters["ratio"] = ours / baseline;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["allocs_per_steady_frame"] = quietFrames > 0 ? static_cast<double>(quietAllocations) / quietFrames : 0.0;
    state.counters["steady_frames"] = quietFrames;
    state.counters["shots_per_frame"] = static_cast<double>(shots) / frames;
}
// A fixed number of rounds: the runners must still be running when the last one ends.
BENCHMARK(BM_AgentsFrameOf30)->Iterations(4)->Unit(benchmark::kMicrosecond);

}  // namespace
