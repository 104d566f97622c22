// The drawn frame rate of level 10, the busiest level, as the bot plays it on this machine's
// OpenGL (on a machine without a GPU: Mesa's software rasteriser; LP_NUM_THREADS sets its
// threads). Every frame is a whole frame of the game: the bot's look, the world's step with
// its render step, the swap and a glFinish, so the software rasteriser's threads have
// finished the picture before the clock stops.
//
// Each benchmark plays level 10 from its start twice in one run, on the same seed. The first
// play draws its frames in turn with two renderers, so that both meet the same scenes and the
// same load on a shared machine:
//   baseline   the renderer with its frame savings off (what it drew like before them: the
//              whole shadow map every frame, one program for every draw, the sky worked out per
//              pixel, the interface's one program, the view drawn under opaque masks too), at
//              render scale 1;
//   full       the renderer as shipped, at render scale 1.
// The second play draws every frame with
//   auto       the renderer as shipped, choosing its render scale to hold 60 frames a second.
// LONGSHOT_DRAW_BENCH_PAIR_ONLY=1 skips the second play (for comparing the two paths quickly).
// Frames are split by the rifle's state: scope down (Idle, Reloading) and scope up (Zoomed);
// the zoom tweens between them are left out. Reported per run: median frames a second with
// the scope down and up, the ratios of `full` to `baseline`, the render scales `auto` chose
// (the lowest and the last), draw calls and allocations a frame.
#include <benchmark/benchmark.h>

#include "engine/gl/Gl.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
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

enum class Path { Pair, Auto };

/// Frame times of one play of level 10, in milliseconds, by the rifle's state.
struct PlayTimes {
    std::vector<double> down;
    std::vector<double> up;
    double lowestScale = 1.0;
    double lastScale = 1.0;
    /// What the renderer drew, added up over the frames of each state.
    struct Work {
        double drawCalls = 0, triangles = 0, meshes = 0, batches = 0, casters = 0, farDraws = 0;
        int frames = 0;
        void Add(const engine::RenderStats& s) {
            drawCalls += s.drawCalls;
            triangles += s.triangles;
            meshes += s.meshesDrawn;
            batches += s.staticBatches;
            casters += s.shadowCasters;
            farDraws += s.farDraws;
            ++frames;
        }
        double PerFrame(double total) const { return frames > 0 ? total / frames : 0.0; }
    };
    Work workDown;
    Work workUp;
    std::uint64_t allocations = 0;
    std::int64_t timedFrames = 0;
    bool won = false;
};

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

/// Plays level 10 once with the bot. With `path` Auto every frame is drawn by an automatic
/// renderer into `times[0]`; otherwise frames are drawn in turn by the baseline renderer
/// (`times[0]`) and the full one (`times[1]`).
void PlayLevel10(engine::GlContext& gl, Path path, PlayTimes* times) {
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
    {
        app::GameContent content;
        engine::World world;
        engine::GlRendererOptions options;
        options.fontPath = kContent / "fonts" / "DejaVuSans.ttf";
        options.frameSavings = path == Path::Auto;
        if (path == Path::Auto) options.renderScale = engine::RenderScale::Automatic();
        std::shared_ptr<engine::GlRenderer> renderers[2] = {std::make_shared<engine::GlRenderer>(world, options), nullptr};
        if (path != Path::Auto) {
            options.frameSavings = true;
            renderers[1] = std::make_shared<engine::GlRenderer>(world, options);
        }
        engine::RenderModule& module = world.GetModule<engine::RenderModule>();
        module.SetRenderer(renderers[0]);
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
        const int count = renderers[1] ? 2 : 1;
        // Warm-up: the loading scene and the menu, each renderer making its GPU copies.
        while (frames < kMenuFrames || game::GunController::Current() == nullptr) {
            module.SetRenderer(renderers[frames % count]);
            frame();
        }
        std::uint64_t allocations[2] = {0, 0};
        while (!bot.Finished() && frames < kMaxFrames) {
            const int which = static_cast<int>(frames % count);
            engine::GlRenderer& renderer = *renderers[which];
            PlayTimes& into = times[which];
            module.SetRenderer(renderers[which]);
            const game::EGunState state = game::GunController::Current() != nullptr
                                              ? game::GunController::Current()->State().Value()
                                              : game::EGunState::None;
            const testsupport::AllocationCounter counter;
            const auto start = Clock::now();
            frame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            allocations[which] += counter.Count();
            ++into.timedFrames;
            if (state == game::EGunState::Zoomed) {
                into.up.push_back(ms);
                into.workUp.Add(renderer.LastFrameStats());
            } else if (state == game::EGunState::Idle || state == game::EGunState::Reloading) {
                into.down.push_back(ms);
                into.workDown.Add(renderer.LastFrameStats());
            }
            const double scale = renderer.CurrentRenderScale();
            into.lowestScale = std::min(into.lowestScale, scale);
            into.lastScale = scale;
        }
        const bool won = !bot.Results().empty() && bot.Results()[0].result == "win";
        for (int i = 0; i < count; ++i) {
            times[i].allocations = allocations[i];
            times[i].won = won;
        }
        module.SetRenderer(nullptr);
        world.UnloadAllScenes();
    }
    engine::Keyboard::Reset();
    engine::PhysicsLayers::Reset();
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
    PlayTimes pair[2], automatic;
    for (auto _ : state) {
        PlayLevel10(*gl, Path::Pair, pair);
        if (std::getenv("LONGSHOT_DRAW_BENCH_PAIR_ONLY") == nullptr) PlayLevel10(*gl, Path::Auto, &automatic);
    }
    const PlayTimes& baseline = pair[0];
    const PlayTimes& full = pair[1];
    if (!baseline.won || !full.won || (automatic.timedFrames > 0 && !automatic.won)) state.SkipWithError("the bot did not win level 10");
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
    // Per frame, on average: draw calls, triangles, and of the full renderer's draws the dynamic
    // meshes, the static batches, the shadow casters and the draws shaded the far way.
    for (const auto& [name, times] : {std::pair{"baseline", &baseline}, std::pair{"full", &full}, std::pair{"auto", static_cast<const PlayTimes*>(&automatic)}}) {
        for (const auto& [side, work] : {std::pair{"down", &times->workDown}, std::pair{"up", &times->workUp}}) {
            const std::string suffix = std::string("_") + side;
            state.counters[name + std::string("_draws") + suffix] = work->PerFrame(work->drawCalls);
            state.counters[name + std::string("_triangles") + suffix] = work->PerFrame(work->triangles);
            if (times == &baseline) continue;
            state.counters[name + std::string("_meshes") + suffix] = work->PerFrame(work->meshes);
            state.counters[name + std::string("_batches") + suffix] = work->PerFrame(work->batches);
            state.counters[name + std::string("_casters") + suffix] = work->PerFrame(work->casters);
            state.counters[name + std::string("_far") + suffix] = work->PerFrame(work->farDraws);
        }
    }
    state.counters["frames_down"] = static_cast<double>(full.down.size());
    state.counters["frames_up"] = static_cast<double>(full.up.size());
    state.counters["baseline_allocs_per_frame"] =
        static_cast<double>(baseline.allocations) / static_cast<double>(std::max<std::int64_t>(baseline.timedFrames, 1));
    state.counters["full_allocs_per_frame"] =
        static_cast<double>(full.allocations) / static_cast<double>(std::max<std::int64_t>(full.timedFrames, 1));
}
BENCHMARK(BM_Level10Drawn)->Args({1280, 720})->Args({2340, 1080})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
