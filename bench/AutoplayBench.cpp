// How fast the game plays without a person or a screen: the bot playing the ten shipped
// levels headless, against real time, and the frame cost of the busiest level (level 10)
// split by frame step.
//
// Baselines, measured in the same run: real time (a game second played per wall second is
// 1x), and the 1/60 s budget of one displayed frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/InputMapper.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"
#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kContent = fs::path(LONGSHOT_SOURCE_DIR) / "content";
constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 60 * 60 * 30;  // half an hour of game time at most

/// One headless run of the game with the bot at the controls, as `--headless --autoplay`.
struct BotRun {
    explicit BotRun(int levels) {
        engine::Screen::SetSize(1280, 720);
        engine::Keyboard::Reset();
        engine::Random::Shared().Seed(1);
        content = app::GameApp::Start(world, kContent);
        bot = std::make_unique<app::Autoplay>(world, mapper, levels, nullptr);
    }
    ~BotRun() {
        bot.reset();
        world.UnloadAllScenes();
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

/// Level 10 (the busiest: the most figures, moving and shooting) played by the bot, timed
/// by frame step; costs are microseconds a frame, and `of_budget` the share of 1/60 s.
void BM_Level10FrameCostByStep(benchmark::State& state) {
    std::int64_t frames = 0;
    double total = 0.0;
    engine::World::StepTimings sum;
    double physics = 0.0, navigation = 0.0, animation = 0.0, tweens = 0.0, game = 0.0, ui = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        engine::ScopedDataDirectory data;
        game::SaveManager::SaveData progress;
        progress.currentLevel = 9;
        progress.unlockedWeapons.push_back(progress.currentWeapon);
        game::PPSerialization::Save(game::SaveManager::dataSaveName, progress, false);
        BotRun run(1);
        // Up to the level's first frame of play: the loading scene and the menu are not timed.
        while (game::SaveManager::Current() == nullptr || run.frames < 120) run.Frame();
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
        if (run.bot->Results().empty() || run.bot->Results()[0].levelIndex != 9) state.SkipWithError("level 10 was not played");
    }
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
}
BENCHMARK(BM_Level10FrameCostByStep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
