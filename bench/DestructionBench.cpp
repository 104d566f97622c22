// Frame cost of a shipped level (level 5, Mountain checkpoint: eight figures, cover, props, a
// two-storey house, two barrels) with the 200-fragment three-storey house and a barrel set
// beside it, before the barrel goes off, over the first second of the collapse (its peak),
// over the sixth second (five seconds on) and the eleventh. Baseline: the same level's frame
// with the house standing, measured in the same run over five seconds; each phase reports its
// ratio to it and its allocations per frame. The settled rubble is measured over the five
// seconds from the eleventh on. Also: how long after the blast the last fragment came to rest
// (asleep or settled), and how many fragments were still moving at five seconds.
//
// The level runs as the game runs it headless (1/60 s frames, the shipped content through
// the game's own start-up), left at its main menu so that nothing but the blast changes the
// scene: the figures stand unaware, as before a first shot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/GameApp.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/ExplosionBarrel.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"
#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;

constexpr float Frame = 1.0f / 60.0f;
constexpr int Second = 60;  // frames
constexpr int Steady = 5 * Second;  // frames measured of a steady state (the standing level, the settled rubble)
const fs::path kContent = fs::path(LONGSHOT_SOURCE_DIR) / "content";
constexpr const char* kLevel = "Levels/Level 5 - Mountain checkpoint";
const engine::Vector3 kHouseAt{-20.0f, 0.0f, 46.0f};  // level space: open ground west of the cover
const engine::Vector3 kBarrelAt{-14.0f, 0.0f, 46.0f};  // beside the house's east wall

struct Phase {
    double secondsPerFrame = 0.0;
    double allocationsPerFrame = 0.0;
};

Phase Measure(engine::World& world, int frames) {
    Phase phase;
    testsupport::AllocationCounter allocations;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world.Step(Frame);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    phase.secondsPerFrame = elapsed.count() / frames;
    phase.allocationsPerFrame = static_cast<double>(allocations.Count()) / frames;
    return phase;
}

/// Fragments of the house that are simulated and neither asleep nor settled.
int Moving(const std::vector<engine::Rigidbody*>& fragments) {
    int moving = 0;
    for (const engine::Rigidbody* body : fragments) {
        if (body->Actor() != nullptr && !body->IsKinematic() && !body->IsSleeping()) ++moving;
    }
    return moving;
}

void BM_CollapseOfA200FragmentHouseInALevel(benchmark::State& state) {
    Phase before, peak, later, settledDown;
    double restSeconds = -1.0;
    int movingAt5s = 0;
    int settledAtEnd = 0;
    int fragmentCount = 0;
    for (auto _ : state) {
        engine::ScopedDataDirectory data;
        game::SaveManager::SaveData progress;
        progress.currentLevel = 4;  // level 5
        progress.unlockedWeapons.push_back(progress.currentWeapon);
        game::PPSerialization::Save(game::SaveManager::dataSaveName, progress, false);
        engine::Screen::SetSize(1280, 720);
        engine::Keyboard::Reset();
        engine::Random::Shared().Seed(1);
        engine::World world;
        const app::GameContent content = app::GameApp::Start(world, kContent);
        engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
        // The loading scene, then the game scene and the level's first frame.
        for (int i = 0; i < 20 * Second && (game::SaveManager::Current() == nullptr || i < 2 * Second); ++i) {
            scenes.WaitUntilPrepared();
            world.Step(Frame);
        }
        engine::SceneObject* level = world.ActiveScene().Find(kLevel);
        if (level == nullptr || !level->ActiveInHierarchy()) {
            state.SkipWithError("level 5 is not the active level");
            break;
        }
        const auto houseTemplate = content.library->Load<engine::Template>("templates/buildings/house_three_storey.json");
        const auto barrelTemplate = content.library->Load<engine::Template>("templates/environment/barrel.json");
        engine::SceneObject& house = world.Instantiate(*houseTemplate, &level->GetTransform());
        house.GetTransform().SetLocalPosition(kHouseAt);
        engine::SceneObject& barrelObject = world.Instantiate(*barrelTemplate, &level->GetTransform());
        barrelObject.GetTransform().SetLocalPosition(kBarrelAt);
        for (int i = 0; i < 2 * Second; ++i) world.Step(Frame);  // the house's warm-up, and every list at its size

        auto* building = house.GetComponent<game::BuildingExplodable>();
        auto* barrel = barrelObject.GetComponentInChildren<game::ExplosionBarrel>();
        if (building == nullptr || barrel == nullptr) {
            state.SkipWithError("the house or the barrel did not load");
            break;
        }
        const std::vector<engine::Rigidbody*> fragments =
            building->ShatterObject->GetComponentsInChildren<engine::Rigidbody>(true);
        fragmentCount = static_cast<int>(fragments.size());

        before = Measure(world, Steady);
        barrel->GetDamaged(100, nullptr);  // as a shot hitting it
        peak = Measure(world, Second);  // the first second of the collapse
        int frame = Second;
        const auto watch = [&](int until) {
            for (; frame < until; ++frame) {
                if (restSeconds < 0.0 && Moving(fragments) == 0) restSeconds = static_cast<double>(frame) / Second;
                world.Step(Frame);
            }
        };
        watch(5 * Second);
        movingAt5s = Moving(fragments);
        later = Measure(world, Second);  // the sixth second
        frame += Second;
        watch(10 * Second);
        settledDown = Measure(world, Steady);  // from the eleventh second on
        if (restSeconds < 0.0 && Moving(fragments) == 0) restSeconds = 11.0;
        settledAtEnd = world.GetModule<engine::PhysicsWorld>().SettledBodyCount();
        world.UnloadAllScenes();
        engine::Keyboard::Reset();
        engine::PhysicsLayers::Reset();
    }
    state.counters["fragments"] = fragmentCount;
    state.counters["before_us"] = before.secondsPerFrame * 1e6;
    state.counters["peak_us"] = peak.secondsPerFrame * 1e6;
    state.counters["after5s_us"] = later.secondsPerFrame * 1e6;
    state.counters["after10s_us"] = settledDown.secondsPerFrame * 1e6;
    state.counters["peak_ratio"] = peak.secondsPerFrame / before.secondsPerFrame;
    state.counters["after5s_ratio"] = later.secondsPerFrame / before.secondsPerFrame;
    state.counters["after10s_ratio"] = settledDown.secondsPerFrame / before.secondsPerFrame;
    state.counters["allocs_per_frame_before"] = before.allocationsPerFrame;
    state.counters["allocs_per_frame_peak"] = peak.allocationsPerFrame;
    state.counters["allocs_per_frame_after5s"] = later.allocationsPerFrame;
    state.counters["allocs_per_frame_after10s"] = settledDown.allocationsPerFrame;
    state.counters["rest_after_s"] = restSeconds;  // -1: still moving at eleven seconds
    state.counters["moving_at_5s"] = movingAt5s;
    state.counters["settled_at_end"] = settledAtEnd;
}
BENCHMARK(BM_CollapseOfA200FragmentHouseInALevel)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
