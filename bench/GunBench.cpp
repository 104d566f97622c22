// The rifle's shot and the explosion against a scene of 500 colliders.
//
// BM_Shots1000: loads the small test level (its content lives with the integration tests),
// fills the view with 500 box colliders, and fires 1,000 shots through the gun's own press
// and release, frame by frame, reloads included, after two magazines of warm-up. It reports
// the allocations per shot, the bullet visual's included (it comes from the gun's pool, so a
// shot makes no new objects once the pool holds as many as fly at once); then two magazines
// more counted frame by frame (as BM_GunCycleFrames does), for the allocations of a frame of
// the gun's whole cycle and of its worst frame.
//
// BM_GunCycleFrames: the same level, the gun's whole cycle (raise the scope, fire, recoil, the
// delayed lowering, the reload after the last bullet) counted frame by frame after warm-up: a
// frame is the fire button's presses and releases handled in it plus the world's step. It
// reports allocations per frame and the worst single frame, the frames that fire included, and
// the cycle's frame time against the idle level's (the baseline) in the same run.
//
// BM_ExplosionVersusOverlap: one explosion (sphere query, explodable lookup, one call per
// collider) against the bare sphere query on the same 500 colliders, as a ratio in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "support/AllocationCounter.h"
#include "engine/content/EngineContent.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/composition/GameTypes.h"
#include "game/environment/ExplosionExecutor.h"
#include "game/environment/IExplodable.h"
#include "game/gun/GunController.h"

namespace {

const std::filesystem::path kLevelContent = std::filesystem::path(LONGSHOT_SOURCE_DIR) / "tests/game/integration/content";
constexpr float Frame = 1.0f / 60.0f;

/// Counts the explosions that reach it.
class ExplosionProbe final : public engine::Component, public game::IExplodable {
    LONGSHOT_COMPONENT(ExplosionProbe)
public:
    int hits = 0;
    void Explode(engine::Vector3, float, float) override { ++hits; }
};

/// 500 boxes in a 25 × 20 wall 40 units in front of the origin, half of them explodable.
void AddWall(engine::Scene& scene) {
    for (int i = 0; i < 500; ++i) {
        engine::SceneObject& box = scene.CreateObject("Box");
        box.GetTransform().SetPosition({static_cast<float>(i % 25) * 2.0f - 25.0f, static_cast<float>(i / 25) * 2.0f - 10.0f, 40.0f});
        box.AddComponent<engine::BoxCollider>().SetSize({1.5f, 1.5f, 1.5f});
        if (i % 2 == 0) box.AddComponent<ExplosionProbe>();
    }
}

struct Level {
    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::ContentLibrary> content = std::make_shared<engine::ContentLibrary>(kLevelContent);
    std::shared_ptr<engine::Template> project;
    engine::World world;

    Level() {
        game::RegisterGameTypes();
        engine::EngineContent::LoadLayers(*content, "layers.json");
        auto& manager = world.GetModule<engine::SceneManager>();
        manager.SetContent(content);
        manager.SetBuildList({{"Boot", "scenes/boot.json"}, {"Level", "scenes/level.json"}});
        project = content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*project);
        manager.LoadSceneNow("Boot");
        manager.LoadSceneNow("Level");
        AddWall(world.ActiveScene());
        world.StepFrames(5, Frame);
    }
};

/// Steps until the gun is in `state` (or a generous frame budget runs out).
void StepUntil(engine::World& world, game::GunController& gun, game::EGunState state) {
    for (int i = 0; i < 600 && gun.State().Value() != state; ++i) world.Step(Frame);
}

/// One press and release of the fire button and the frames after it: the scope rises, the
/// shot leaves, the recoil plays and the scope comes down (or, after the last bullet, the
/// reload runs). True when a bullet left.
bool FireOnce(engine::World& world, game::GunController& gun) {
    StepUntil(world, gun, game::EGunState::Idle);
    gun.OnPointerDown();
    StepUntil(world, gun, game::EGunState::Zoomed);
    const bool hadAmmo = !gun.IsOutOfAmmo();
    gun.OnPointerUp();
    for (int i = 0; i < 30; ++i) world.Step(Frame);  // recoil, flight, delayed zoom-out
    return hadAmmo;
}

/// Frame-by-frame counts of the gun's cycle.
struct CycleFrames {
    engine::World& world;
    game::GunController& gun;
    std::int64_t frames = 0;
    std::uint64_t allocations = 0;
    std::uint64_t worst = 0;        // the most one frame allocated
    int shots = 0;
    int reloads = 0;
    std::uint64_t pending = 0;      // allocations of the input handled since the last step
    game::EGunState last = game::EGunState::None;

    void Step() {
        testsupport::AllocationCounter step;
        world.Step(Frame);
        const std::uint64_t frame = pending + step.Count();
        allocations += frame;
        worst = std::max(worst, frame);
        ++frames;
        pending = 0;
        const game::EGunState now = gun.State().Value();
        if (now == game::EGunState::Reloading && last != game::EGunState::Reloading) ++reloads;
        last = now;
    }
    void StepUntil(game::EGunState state) {
        for (int i = 0; i < 600 && gun.State().Value() != state; ++i) Step();
    }
    void Cycle() {
        StepUntil(game::EGunState::Idle);
        {
            testsupport::AllocationCounter input;
            gun.OnPointerDown();
            pending += input.Count();
        }
        StepUntil(game::EGunState::Zoomed);
        const bool hadAmmo = !gun.IsOutOfAmmo();
        {
            testsupport::AllocationCounter input;
            gun.OnPointerUp();
            pending += input.Count();
        }
        if (hadAmmo) ++shots;
        for (int i = 0; i < 30; ++i) Step();  // recoil, flight, delayed zoom-out
    }
};

void BM_Shots1000(benchmark::State& state) {
    Level level;
    game::GunController& gun = *game::GunController::Current();
    engine::World& world = level.world;
    // Two magazines and their reloads first: pools and scratch storage reach their size.
    for (int i = 0; i < 12; ++i) FireOnce(world, gun);

    for (auto _ : state) {
        testsupport::AllocationCounter allocations;
        int shots = 0;
        const std::int64_t framesBefore = world.GetClock().FrameCount();
        const auto start = std::chrono::steady_clock::now();
        while (shots < 1000) {
            if (FireOnce(world, gun)) ++shots;
        }
        const std::chrono::duration<double> shooting = std::chrono::steady_clock::now() - start;
        const std::int64_t frames = world.GetClock().FrameCount() - framesBefore;
        const double perShot = static_cast<double>(allocations.Count()) / 1000.0;
        // The same number of frames with the gun at rest: what the level costs without shots
        // (physics of the 500 colliders, agents, HUD), taken off to leave the shots' own cost.
        StepUntil(world, gun, game::EGunState::Idle);
        const auto idleStart = std::chrono::steady_clock::now();
        for (std::int64_t i = 0; i < frames; ++i) world.Step(Frame);
        const std::chrono::duration<double> idle = std::chrono::steady_clock::now() - idleStart;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["idle_frame_us"] = idle.count() * 1e6 / static_cast<double>(frames);
        state.counters["shot_us"] = (shooting.count() - idle.count()) * 1e6 / 1000.0;
        state.counters["shots_share_of_time"] = (shooting.count() - idle.count()) / shooting.count();
        state.counters["allocs_per_shot"] = perShot;
        // Two magazines more, frame by frame: what a frame of the gun's whole cycle allocates.
        CycleFrames cycle{world, gun};
        for (int i = 0; i < 12; ++i) cycle.Cycle();
        state.counters["gun_cycle_frame_allocs"] =
            static_cast<double>(cycle.allocations) / static_cast<double>(cycle.frames);
        state.counters["gun_cycle_worst_frame_allocs"] = static_cast<double>(cycle.worst);
    }
    state.counters["colliders"] = 500;
}
BENCHMARK(BM_Shots1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GunCycleFrames(benchmark::State& state) {
    Level level;
    game::GunController& gun = *game::GunController::Current();
    engine::World& world = level.world;
    for (int i = 0; i < 12; ++i) FireOnce(world, gun);  // warm-up: two magazines and reloads

    for (auto _ : state) {
        CycleFrames cycle{world, gun};
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 60; ++i) cycle.Cycle();  // twelve magazines of the test rifle's five
        const std::chrono::duration<double> cycling = std::chrono::steady_clock::now() - start;
        StepUntil(world, gun, game::EGunState::Idle);
        const auto idleStart = std::chrono::steady_clock::now();
        for (std::int64_t i = 0; i < cycle.frames; ++i) world.Step(Frame);
        const std::chrono::duration<double> idle = std::chrono::steady_clock::now() - idleStart;
        const auto frames = static_cast<double>(cycle.frames);
        state.counters["frames"] = frames;
        state.counters["shots"] = cycle.shots;
        state.counters["reloads"] = cycle.reloads;
        state.counters["cycle_frame_allocs"] = static_cast<double>(cycle.allocations) / frames;
        state.counters["worst_frame_allocs"] = static_cast<double>(cycle.worst);
        state.counters["cycle_frame_us"] = cycling.count() * 1e6 / frames;
        state.counters["idle_frame_us"] = idle.count() * 1e6 / frames;
        state.counters["cycle_frame_over_idle_frame"] = cycling.count() / idle.count();
    }
}
BENCHMARK(BM_GunCycleFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExplosionVersusOverlap(benchmark::State& state) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Bench");
    world.AwakeScene(scene);
    engine::PhysicsLayers::Reset();
    engine::PhysicsLayers::SetName(8, "Building");
    engine::PhysicsLayers::SetName(9, "ExplosionDetection");
    AddWall(scene);
    world.StepFrames(3, Frame);
    auto& physics = world.GetModule<engine::PhysicsWorld>();
    const int mask = engine::PhysicsLayers::GetMask({"Building", "Default", "ExplosionDetection"});
    std::array<engine::Collider*, 200> buffer{};
    const engine::Vector3 centre{0.0f, 0.0f, 40.0f};
    constexpr int Rounds = 200;

    double explodeSeconds = 0.0;
    double overlapSeconds = 0.0;
    std::uint64_t explodeAllocations = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < Rounds; ++i) {
            benchmark::DoNotOptimize(physics.OverlapSphereNonAlloc(centre, 8.0f, buffer.data(), 200, mask));
        }
        auto t1 = std::chrono::steady_clock::now();
        testsupport::AllocationCounter allocations;
        for (int i = 0; i < Rounds; ++i) game::ExplosionExecutor::Explode(centre, 450.0f, 8.0f);
        explodeAllocations += allocations.Count();
        auto t2 = std::chrono::steady_clock::now();
        overlapSeconds += std::chrono::duration<double>(t1 - t0).count();
        explodeSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["explosion_over_overlap"] = explodeSeconds / overlapSeconds;
    state.counters["allocs_per_explosion"] =
        static_cast<double>(explodeAllocations) / (static_cast<double>(state.iterations()) * Rounds);
}
BENCHMARK(BM_ExplosionVersusOverlap);

}  // namespace
