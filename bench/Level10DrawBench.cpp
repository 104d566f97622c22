// The drawn frame rate of level 10, the busiest level, as the bot plays it on this machine's
// OpenGL (on a machine without a GPU: Mesa's software rasteriser; LP_NUM_THREADS sets its
// threads). Every frame is a whole frame of the game: the bot's look, the world's step with
// its render step, the swap and a glFinish, so the software rasteriser's threads have
// finished the picture before the clock stops.
//
// Each benchmark plays level 10 from its start three times in one run, on the same seed:
//   baseline   the renderer with its frame savings off (what it drew like before them: the
//              whole shadow map every frame, one program for near and far, no scope mask),
//              at render scale 1;
//   full       the renderer as shipped, at render scale 1;
//   auto       the renderer as shipped, choosing its render scale to hold 60 frames a second.
// Frames are split by the rifle's state: scope down (Idle, Reloading) and scope up (Zoomed);
// the zoom tweens between them are left out. Reported per run: median frames a second with
// the scope down and up, the ratios of `full` to `baseline`, the render scales `auto` chose
// (the lowest and the last), draw calls and allocations a frame.
#include <benchmark/benchmark.h>

#include "engine/gl/Gl.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/GlContext.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/core/EGunState.h"
#include "game/gun/GunController.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"
#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kContent = fs::path(LONGSHOT_SOURCE_DIR) / "content";
constexpr double kFrame = 1.0 / 60.0;
constexpr int kMenuFrames = 150;    // the loading scene and the menu, drawn but not timed
constexpr int kMaxFrames = 60 * 40;  // the level is won in about 14 s; 40 s at most

enum class Path { Baseline, Full, Auto };

/// Frame times of one play of level 10, in milliseconds, by the rifle's state.
struct PlayTimes {
    std::vector<double> down;
    std::vector<double> up;
    double lowestScale = 1.0;
    double lastScale = 1.0;
    int drawCallsDown = 0;
    int drawCallsUp = 0;
    std::uint64_t allocations = 0;
    std::int64_t timedFrames = 0;
    bool won = false;
};

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

/// Plays level 10 once with the bot, drawing every frame with a renderer set up for `path`.
PlayTimes PlayLevel10(engine::GlContext& gl, Path path) {
    engine::ScopedDataDirectory data;
    game::SaveManager::SaveData progress;
    progress.currentLevel = 9;
    progress.currentWeapon = game::EWeapon::SniperRifle_3;
    progress.unlockedWeapons = {game::EWeapon::SniperRifle_1, game::EWeapon::SniperRifle_2, game::EWeapon::SniperRifle_3};
    game::PPSerialization::Save(game::SaveManager::dataSaveName, progress, false);

    const engine::Vector2Int size = gl.DrawableSize();
    engine::Screen::SetSize(size.x, size.y);
    engine::Keyboard::Reset();
    engine::Random::Shared().Seed(1);
    PlayTimes times;
    {
        app::GameContent content;
        engine::World world;
        engine::GlRendererOptions options;
        options.fontPath = kContent / "fonts" / "DejaVuSans.ttf";
        options.frameSavings = path != Path::Baseline;
        auto renderer = std::make_shared<engine::GlRenderer>(world, options);
        if (path == Path::Auto) renderer->SetRenderScale(engine::RenderScale::Automatic());
        world.GetModule<engine::RenderModule>().SetRenderer(renderer);
        content = app::GameApp::Start(world, kContent);
        engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
        engine::InputMapper mapper(world);
        app::Autoplay bot(world, mapper, 1, nullptr);
        std::int64_t frames = 0;
        const auto frame = [&] {
            scenes.WaitUntilPrepared();
            mapper.Update(static_cast<float>(kFrame));
            bot.BeforeStep(kFrame * world.GetClock().TimeScale());
            world.Step(static_cast<float>(kFrame));
            gl.SwapBuffers();
            glFinish();
            ++frames;
        };
        while (frames < kMenuFrames || game::GunController::Current() == nullptr) frame();
        const testsupport::AllocationCounter counter;
        while (!bot.Finished() && frames < kMaxFrames) {
            const game::EGunState state = game::GunController::Current() != nullptr
                                              ? game::GunController::Current()->State().Value()
                                              : game::EGunState::None;
            const auto start = Clock::now();
            frame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ++times.timedFrames;
            if (state == game::EGunState::Zoomed) {
                times.up.push_back(ms);
                times.drawCallsUp = std::max(times.drawCallsUp, renderer->LastFrameStats().drawCalls);
            } else if (state == game::EGunState::Idle || state == game::EGunState::Reloading) {
                times.down.push_back(ms);
                times.drawCallsDown = std::max(times.drawCallsDown, renderer->LastFrameStats().drawCalls);
            }
            const double scale = renderer->CurrentRenderScale();
            times.lowestScale = std::min(times.lowestScale, scale);
            times.lastScale = scale;
        }
        times.allocations = counter.Count();
        times.won = !bot.Results().empty() && bot.Results()[0].result == "win";
        world.GetModule<engine::RenderModule>().SetRenderer(nullptr);
        world.UnloadAllScenes();
    }
    engine::Keyboard::Reset();
    engine::PhysicsLayers::Reset();
    return times;
}

void BM_Level10Drawn(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    engine::GlContextOptions options;
    options.title = "level 10 draw benchmark";
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    options.resizable = false;
    std::string why;
    std::unique_ptr<engine::GlContext> gl = engine::GlContext::TryCreate(options, &why);
    if (!gl) {
        state.SkipWithError(("no OpenGL context: " + why).c_str());
        return;
    }
    PlayTimes baseline, full, automatic;
    for (auto _ : state) {
        baseline = PlayLevel10(*gl, Path::Baseline);
        full = PlayLevel10(*gl, Path::Full);
        automatic = PlayLevel10(*gl, Path::Auto);
    }
    if (!baseline.won || !full.won || !automatic.won) state.SkipWithError("the bot did not win level 10");
    const auto fps = [](const std::vector<double>& ms) {
        const double median = Median(ms);
        return median > 0.0 ? 1000.0 / median : 0.0;
    };
    state.counters["baseline_fps_down"] = fps(baseline.down);
    state.counters["baseline_fps_up"] = fps(baseline.up);
    state.counters["full_fps_down"] = fps(full.down);
    state.counters["full_fps_up"] = fps(full.up);
    state.counters["full_to_baseline_down"] = fps(full.down) / std::max(fps(baseline.down), 1e-9);
    state.counters["full_to_baseline_up"] = fps(full.up) / std::max(fps(baseline.up), 1e-9);
    state.counters["auto_fps_down"] = fps(automatic.down);
    state.counters["auto_fps_up"] = fps(automatic.up);
    state.counters["auto_scale_lowest"] = automatic.lowestScale;
    state.counters["auto_scale_last"] = automatic.lastScale;
    state.counters["baseline_draws_down"] = baseline.drawCallsDown;
    state.counters["baseline_draws_up"] = baseline.drawCallsUp;
    state.counters["full_draws_down"] = full.drawCallsDown;
    state.counters["full_draws_up"] = full.drawCallsUp;
    state.counters["frames_down"] = static_cast<double>(full.down.size());
    state.counters["frames_up"] = static_cast<double>(full.up.size());
    state.counters["full_allocs_per_frame"] =
        static_cast<double>(full.allocations) / static_cast<double>(std::max<std::int64_t>(full.timedFrames, 1));
}
BENCHMARK(BM_Level10Drawn)->Args({1280, 720})->Args({2340, 1080})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
