// How fast the game plays without a person or a screen: the bot playing the ten shipped
// levels headless, against real time, and the frame cost of the busiest level (level 10)
// split by frame step and against its floor.
//
// Baselines, measured in the same run: real time (a game second played per wall second is
// 1x), the 1/60 s budget of one displayed frame, and the floor of level 10's simulated frame:
// the time Bullet's own step takes inside our physics steps, plus a bare Detour crowd of the
// same agents walking the same way over the same mesh for the same frames.
#include <benchmark/benchmark.h>

#include <DetourAlloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationInternal.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/platform/InputMapper.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/AtomicWriteQueue.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/reactive/SubscriptionBag.h"
#include "game/gun/GunController.h"
#include "game/scenes/ReloadSceneManager.h"
#include "game/ui/UINavigation.h"
#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;

// Detour takes its blocks from the system heap through its own hook; pointed here while a
// benchmark counts, they count too.
void* CountedDetourAllocate(std::size_t size, dtAllocHint) {
    testsupport::CountAllocation();
    return std::malloc(size);
}

/// While it lives, the allocations the benchmark's counter sees include those Bullet (through
/// engine::PhysicsMemory) and Detour take from the system heap, besides operator new's.
struct CountLibraryAllocations {
    CountLibraryAllocations() {
        engine::PhysicsMemory::SetHeapAllocationHook(testsupport::CountAllocation);
        dtAllocSetCustom(CountedDetourAllocate, std::free);
    }
    ~CountLibraryAllocations() {
        engine::PhysicsMemory::SetHeapAllocationHook(nullptr);
        dtAllocSetCustom(nullptr, nullptr);
    }
};

using Clock = std::chrono::steady_clock;

const fs::path kContent = fs::path(LONGSHOT_SOURCE_DIR) / "content";
constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 60 * 60 * 30;  // half an hour of game time at most

/// One headless run of the game with the bot at the controls, as `--headless --autoplay`.
struct BotRun {
    explicit BotRun(int levels) {
        engine::AtomicWriteQueue::SetEnabled(true);  // as the game's run has it
        engine::Screen::SetSize(1280, 720);
        engine::Keyboard::Reset();
        engine::Random::Shared().Seed(1);
        content = app::GameApp::Start(world, kContent);
        bot = std::make_unique<app::Autoplay>(world, mapper, levels, nullptr);
    }
    ~BotRun() {
        bot.reset();
        world.UnloadAllScenes();
        engine::AtomicWriteQueue::SetEnabled(false);
        engine::Keyboard::Reset();
        engine::PhysicsLayers::Reset();
    }
    /// One frame, as the game's loop runs it headless.
    void Frame() {
        scenes.WaitUntilPrepared();
        mapper.Update(static_cast<float>(kFrame));
        bot->BeforeStep(kFrame * world.GetClock().TimeScale());
        world.Step(static_cast<float>(kFrame));
        ++frames;
    }

    app::GameContent content;
    engine::World world;
    engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
    engine::InputMapper mapper{world};
    std::unique_ptr<app::Autoplay> bot;
    std::int64_t frames = 0;
};

/// The bot plays the ten levels from fresh progress; reports game time over wall time.
void BM_AutoplayTenLevelsAgainstRealTime(benchmark::State& state) {
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    std::int64_t frames = 0;
    int wins = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        engine::ScopedDataDirectory data;
        BotRun run(10);
        testsupport::AllocationCounter counter;
        const auto start = Clock::now();
        while (!run.bot->Finished() && run.frames < kMaxFrames) run.Frame();
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += counter.Count();
        frames += run.frames;
        gameSeconds += static_cast<double>(run.frames) * kFrame;
        for (const auto& level : run.bot->Results()) wins += level.result == "win" ? 1 : 0;
    }
    state.counters["times_faster_than_real_time"] = gameSeconds / wallSeconds;
    state.counters["game_seconds"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["wins_of_10"] = static_cast<double>(wins) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["frame_us"] = wallSeconds / static_cast<double>(frames) * 1e6;
}
BENCHMARK(BM_AutoplayTenLevelsAgainstRealTime)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Plays levels 1 to 9 from fresh progress and on into level 10 up to its first frame of play,
/// so that level 10 is played with the rifle the bot has won by then, as a player would.
void ReachLevel10(BotRun& run) {
    while (run.bot->Results().size() < 9 && run.frames < kMaxFrames) run.Frame();
    game::UINavigation* ninth = game::UINavigation::Current();
    while ((game::UINavigation::Current() == ninth || game::GunController::Current() == nullptr) && run.frames < kMaxFrames) {
        run.Frame();
    }
    for (int i = 0; i < 120; ++i) run.Frame();
    // The level's next copy is prepared on a worker beside the frames; the timed frames are
    // the level's alone.
    if (const game::ReloadSceneManager* reloader = game::ReloadSceneManager::Current(); reloader && reloader->preloadingNextScene) {
        while (!reloader->preloadingNextScene->IsPrepared()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

/// True when the bot's tenth level was level 10 and it won it.
bool WonLevel10(const BotRun& run) {
    const std::vector<app::Autoplay::LevelResult>& results = run.bot->Results();
    return results.size() == 10 && results[9].levelIndex == 9 && results[9].result == "win";
}

/// Level 10 (the busiest: the most figures, moving and shooting) played by the bot with the
/// rifle it reaches it with, timed by frame step; costs are microseconds a frame, and
/// `of_budget` the share of 1/60 s.
void BM_Level10FrameCostByStep(benchmark::State& state) {
    std::int64_t frames = 0;
    double total = 0.0;
    engine::World::StepTimings sum;
    double physics = 0.0, navigation = 0.0, animation = 0.0, tweens = 0.0, game = 0.0, ui = 0.0;
    std::uint64_t allocations = 0;
    bool won = true;
    for (auto _ : state) {
        engine::ScopedDataDirectory data;
        BotRun run(10);
        // Levels 1 to 9, the loading of level 10 and its menu are not timed.
        ReachLevel10(run);
        run.world.SetStepTiming(true);
        testsupport::AllocationCounter counter;
        const auto start = Clock::now();
        std::int64_t timed = 0;
        while (!run.bot->Finished() && run.frames < kMaxFrames) {
            run.Frame();
            ++timed;
        }
        total += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += counter.Count();
        frames += timed;
        const engine::World::StepTimings& t = run.world.Timings();
        physics += t.PhaseSeconds(engine::FramePhase::FixedStep);
        navigation += t.ModuleSeconds(&typeid(engine::NavigationWorld));
        animation += t.PhaseSeconds(engine::FramePhase::Animation);
        tweens += t.PhaseSeconds(engine::FramePhase::Tweens) + t.timers;
        game += t.components + t.routines + t.ModuleSeconds(&typeid(engine::Composition));
        ui += t.PhaseSeconds(engine::FramePhase::Input);
        won = won && WonLevel10(run);
    }
    if (!won) state.SkipWithError("the bot did not win level 10");
    const double perFrame = 1e6 / static_cast<double>(frames);
    state.counters["frame_us"] = total * perFrame;
    state.counters["of_budget"] = total / static_cast<double>(frames) / kFrame;
    state.counters["physics_us"] = physics * perFrame;
    state.counters["navigation_us"] = navigation * perFrame;
    state.counters["animation_us"] = animation * perFrame;
    state.counters["tweens_timers_us"] = tweens * perFrame;
    state.counters["game_steps_us"] = game * perFrame;
    state.counters["ui_input_us"] = ui * perFrame;
    state.counters["other_us"] = (total - physics - navigation - animation - tweens - game - ui) * perFrame;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["won_level_10"] = won ? 1.0 : 0.0;
}
BENCHMARK(BM_Level10FrameCostByStep)->Unit(benchmark::kMillisecond)->Iterations(1);

/// What a level's agents did, for a bare crowd to do the same: where each stood when the
/// timing began, where it ended, and the frame it left the crowd (dead, hidden), if it did.
struct AgentTrack {
    const engine::NavMeshAgent* agent = nullptr;
    engine::Vector3 start{0.0f};
    engine::Vector3 end{0.0f};
    float radius = 0.5f, height = 2.0f, speed = 3.5f, acceleration = 8.0f;
    std::int64_t leftAt = -1;
};

/// Seconds Detour's crowd alone takes to move `tracks` over `mesh` for `frames` frames (and each
/// frame's, in `perFrame`): each agent from its start towards where it ended, leaving the crowd
/// at the frame it left ours.
double BareCrowdSeconds(dtNavMesh& mesh, const std::vector<AgentTrack>& tracks, std::int64_t frames,
                        std::vector<double>& perFrame) {
    engine::detail::CrowdPtr crowd(dtAllocCrowd());
    float maxRadius = 0.1f;
    for (const AgentTrack& t : tracks) maxRadius = std::max(maxRadius, t.radius);
    crowd->init(static_cast<int>(tracks.size()) + 1, maxRadius, &mesh);
    std::vector<int> index(tracks.size(), -1);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AgentTrack& t = tracks[i];
        dtCrowdAgentParams p{};
        p.radius = t.radius;
        p.height = t.height;
        p.maxAcceleration = t.acceleration;
        p.maxSpeed = t.speed;
        p.collisionQueryRange = std::max(t.radius, 0.1f) * 12.0f;
        p.pathOptimizationRange = std::max(t.radius, 0.1f) * 30.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
        index[i] = crowd->addAgent(engine::detail::ToDetour(t.start), &p);
        if (index[i] < 0) continue;
        const float extents[3] = {1.0f, 2.0f, 1.0f};
        dtPolyRef polygon = 0;
        float nearest[3];
        crowd->getNavMeshQuery()->findNearestPoly(engine::detail::ToDetour(t.end), extents, crowd->getFilter(0), &polygon,
                                                  nearest);
        if (polygon != 0) crowd->requestMoveTarget(index[i], polygon, nearest);
    }
    double seconds = 0.0;
    for (std::int64_t f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i].leftAt == f && index[i] >= 0) {
                crowd->removeAgent(index[i]);
                index[i] = -1;
            }
        }
        const auto start = Clock::now();
        crowd->update(static_cast<float>(kFrame), nullptr);
        const double frameSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += frameSeconds;
        perFrame.push_back(frameSeconds);
    }
    return seconds;
}

/// Level 10 as the bot reaches it: the bot plays levels 1 to 9 from fresh progress first, so it
/// comes to level 10 with the rifle it has won by then. The level's simulated frames (the
/// world's step, without the bot's own look-ups) are timed against their floor (Bullet's own
/// step inside ours, plus a bare Detour crowd of the level's agents doing what ours did), and
/// their allocations are counted (operator new's and the blocks Bullet and Detour take from the
// system heap): in frames without a shot and in frames with one, and in the
/// frames of play apart from those of the level's end (from its victory window on: its saves,
/// its analytics report), which come once a level.
void BM_Level10SimulatedFrameAgainstFloor(benchmark::State& state) {
    const CountLibraryAllocations libraries;
    double simulated = 0.0, bullet = 0.0, crowd = 0.0;
    engine::PhysicsWorld::PassSeconds passes;
    std::vector<double> simulatedFrames, floorFrames;
    std::int64_t frames = 0, shotFrames = 0;
    std::uint64_t steadyAllocations = 0, shotAllocations = 0, worstSteadyFrame = 0;
    // Frames from the victory window on (the level's end: its saves, its report) apart.
    std::int64_t endFrames = 0;
    std::uint64_t endAllocations = 0, playAllocations = 0, worstPlayFrame = 0;
    bool won = true;
    for (auto _ : state) {
        engine::ScopedDataDirectory data;
        BotRun run(10);
        ReachLevel10(run);
        auto& physics = run.world.GetModule<engine::PhysicsWorld>();
        auto& navigation = run.world.GetModule<engine::NavigationWorld>();
        std::vector<AgentTrack> tracks;
        for (const engine::NavMeshAgent* agent : run.world.FindAll<engine::NavMeshAgent>()) {
            if (!agent->IsActiveAndEnabled()) continue;
            AgentTrack t;
            t.agent = agent;
            t.start = agent->GetTransform().Position();
            t.radius = agent->Radius();
            t.height = agent->Height();
            t.speed = agent->Speed();
            t.acceleration = agent->Acceleration();
            tracks.push_back(t);
        }
        bool shot = false;
        engine::SubscriptionBag subscriptions;
        subscriptions.Add(game::GunController::Current()->OnShot.Subscribe([&shot] { shot = true; }));
        physics.SetLibraryTiming(true);
        const double bulletBefore = physics.LibrarySeconds();
        const engine::PhysicsWorld::PassSeconds passesBefore = physics.PassTimes();
        std::int64_t timed = 0;
        while (!run.bot->Finished() && run.frames < kMaxFrames) {
            run.scenes.WaitUntilPrepared();
            run.mapper.Update(static_cast<float>(kFrame));
            run.bot->BeforeStep(kFrame * run.world.GetClock().TimeScale());
            if (run.bot->Finished()) break;
            shot = false;
            testsupport::AllocationCounter counter;
            const auto start = Clock::now();
            const double bulletBeforeFrame = physics.LibrarySeconds();
            run.world.Step(static_cast<float>(kFrame));
            const double frameSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            simulated += frameSeconds;
            simulatedFrames.push_back(frameSeconds);
            floorFrames.push_back(physics.LibrarySeconds() - bulletBeforeFrame);
            const std::uint64_t allocated = counter.Count();
            const game::UINavigation* windows = game::UINavigation::Current();
            if (windows != nullptr && windows->IsVictoryShown()) {
                endAllocations += allocated;
                ++endFrames;
            } else {
                playAllocations += allocated;
                worstPlayFrame = std::max(worstPlayFrame, allocated);
            }
            if (shot) {
                shotAllocations += allocated;
                ++shotFrames;
            } else {
                steadyAllocations += allocated;
                worstSteadyFrame = std::max(worstSteadyFrame, allocated);
            }
            ++run.frames;
            for (AgentTrack& t : tracks) {
                if (t.leftAt < 0 && !t.agent->IsActiveAndEnabled()) t.leftAt = timed;
                if (t.leftAt < 0) t.end = t.agent->GetTransform().Position();
            }
            ++timed;
        }
        physics.SetLibraryTiming(false);
        bullet += physics.LibrarySeconds() - bulletBefore;
        const engine::PhysicsWorld::PassSeconds& passesAfter = physics.PassTimes();
        passes.syncIn += passesAfter.syncIn - passesBefore.syncIn;
        passes.simulate += passesAfter.simulate - passesBefore.simulate;
        passes.sweeps += passesAfter.sweeps - passesBefore.sweeps;
        passes.syncOut += passesAfter.syncOut - passesBefore.syncOut;
        passes.contacts += passesAfter.contacts - passesBefore.contacts;
        frames += timed;
        won = won && WonLevel10(run);
        std::vector<double> crowdFrames;
        crowd += BareCrowdSeconds(*navigation.Engine().mesh, tracks, timed, crowdFrames);
        // Each frame's floor: Bullet's step in it and the bare crowd's update of the same frame.
        for (std::size_t f = 0; f < crowdFrames.size(); ++f) floorFrames[floorFrames.size() - crowdFrames.size() + f] += crowdFrames[f];
        subscriptions.Clear();
    }
    if (!won) state.SkipWithError("the bot did not win level 10");
    const double perFrame = 1e6 / static_cast<double>(frames);
    state.counters["simulated_us"] = simulated * perFrame;
    state.counters["floor_us"] = (bullet + crowd) * perFrame;
    state.counters["bullet_us"] = bullet * perFrame;
    state.counters["bare_crowd_us"] = crowd * perFrame;
    state.counters["ratio_to_floor"] = simulated / (bullet + crowd);
    // Where the physics step's time goes besides Bullet's own step, pass by pass (the placements
    // in and the sweeps include the Bullet calls they make: box updates, sweep tests).
    state.counters["physics_sync_in_us"] = passes.syncIn * perFrame;
    state.counters["physics_simulate_besides_bullet_us"] = (passes.simulate - bullet) * perFrame;
    state.counters["physics_sweeps_us"] = passes.sweeps * perFrame;
    state.counters["physics_sync_out_us"] = passes.syncOut * perFrame;
    state.counters["physics_contacts_settling_us"] = passes.contacts * perFrame;
    // Medians: the level's usual frame, without the few that open windows and write saves.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["simulated_median_us"] = median(simulatedFrames) * 1e6;
    state.counters["floor_median_us"] = median(floorFrames) * 1e6;
    state.counters["median_ratio_to_floor"] = median(simulatedFrames) / median(floorFrames);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs_per_steady_frame"] =
        static_cast<double>(steadyAllocations) / static_cast<double>(std::max<std::int64_t>(1, frames - shotFrames));
    state.counters["allocs_worst_steady_frame"] = static_cast<double>(worstSteadyFrame);
    state.counters["allocs_per_play_frame"] =
        static_cast<double>(playAllocations) / static_cast<double>(std::max<std::int64_t>(1, frames - endFrames));
    state.counters["allocs_worst_play_frame"] = static_cast<double>(worstPlayFrame);
    state.counters["allocs_level_end"] = static_cast<double>(endAllocations) / static_cast<double>(state.iterations());
    state.counters["allocs_per_shot_frame"] = static_cast<double>(shotAllocations) / static_cast<double>(std::max<std::int64_t>(1, shotFrames));
    state.counters["won_level_10"] = won ? 1.0 : 0.0;
}
BENCHMARK(BM_Level10SimulatedFrameAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
