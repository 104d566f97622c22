// Frame cost of the OpenGL renderer on a busy synthetic level at 1280 × 720: 400 pieces of
// static level geometry in six materials, 40 moving figures, glass, a sun with shadows, sky
// and fog, three smoking fires, tracers and the HUD. Each iteration draws the same frame
// three ways in turn, in one run: the renderer as shipped (static geometry batched), the
// same renderer with batching off (every renderer its own draw: the baseline), and a bare
// clear and swap (the floor the machine's GL sets). Reported: median and 99th percentile
// frame times of each, their ratio, draw calls per frame and allocations per frame.
#include <benchmark/benchmark.h>

#include "engine/gl/Gl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace {

using Clock = std::chrono::steady_clock;
// The hidden window, the engine's screen size and the viewport of the bare clear all take this
// size, so the three frame times cover the same number of pixels.
constexpr int Width = 1280;
constexpr int Height = 720;
constexpr float FrameSeconds = 1.0f / 60.0f;

// Makes the window and its context on the first call and returns the same pointer on later calls,
// which matters because Google Benchmark may run the function several times while it looks for an
// iteration count. A failed first attempt is kept too: later calls return null again with the same
// reason. The static owns the context, so callers must not delete it.
engine::GlContext* SharedContext(std::string& why) {
    static std::string reason;
    static std::unique_ptr<engine::GlContext> context = [] {
        engine::GlContextOptions options;
        options.title = "render benchmark";
        options.width = Width;
        options.height = Height;
        options.hidden = true;
        // With vsync on, a swap could wait for the display, and the times would measure its
        // refresh rate instead of the work.
        options.vsync = false;
        return engine::GlContext::TryCreate(options, &reason);
    }();
    why = reason;
    return context.get();
}

/// Moves its object back and forth along x (figures walking, tracers flying).
class Pacer : public engine::Component {
    LONGSHOT_COMPONENT(Pacer)
public:
    // Phase speed in radians per second, not distance: one full swing takes 2π / speed seconds,
    // about 3.1 at the default 2, and the fastest point of the path moves at speed * range, here 8
    // units per second.
    float speed = 2.0f;
    float range = 4.0f;

protected:
    // Sets x from the origin and the phase instead of adding a step to the last position, so
    // rounding errors don't make the object drift. y and z keep the values they had.
    void OnUpdate() override {
        _t += engine::Clock::Current().DeltaTime() * speed;
        engine::Vector3 p = GetTransform().LocalPosition();
        p.x = _origin + std::sin(_t) * range;
        GetTransform().SetLocalPosition(p);
    }
    // The swing is centred on the x the object was given in the level, so that has to be set
    // before the component starts.
    void OnStart() override { _origin = GetTransform().LocalPosition().x; }

private:
    float _t = 0.0f;
    float _origin = 0.0f;
};

// Every position, size and speed comes from the loop indices, with no random numbers, so each call
// builds the same level. The scene is awakened last, when all objects have their components and
// settings.
void BuildLevel(engine::World& world) {
    using namespace engine;
    Scene& scene = world.CreateScene("Busy");
    scene.CreateObject("Lighting").AddComponent<SceneLighting>();
    SceneObject& sunObject = scene.CreateObject("Sun");
    sunObject.GetTransform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    sunObject.AddComponent<DirectionalLight>();

    std::vector<std::shared_ptr<Material>> materials;
    const Color palette[] = {{0.62f, 0.6f, 0.55f, 1.0f}, {0.5f, 0.32f, 0.18f, 1.0f}, {0.35f, 0.4f, 0.3f, 1.0f},
                             {0.7f, 0.66f, 0.58f, 1.0f}, {0.45f, 0.45f, 0.5f, 1.0f}, {0.6f, 0.2f, 0.15f, 1.0f}};
    // Pieces share these six objects by pointer; they don't hold equal copies.
    for (const Color& c : palette) materials.push_back(std::make_shared<Material>(c));

    SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetLocalScale({20.0f, 1.0f, 20.0f});
    MeshRenderer& groundMesh = ground.AddComponent<MeshRenderer>();
    groundMesh.SetPrimitive(PrimitiveType::Plane);
    groundMesh.SetMaterial(materials[2]);
    groundMesh.SetStatic(true);

    // Buildings, walls, crates and barrels: 400 static pieces over a 100 × 100 area.
    for (int i = 0; i < 400; ++i) {
        SceneObject& piece = scene.CreateObject("Piece " + std::to_string(i));
        // A grid of 20 columns and 20 rows, 5 apart, with a shift of 0 to 2 along x to break up
        // the columns. Piece 47 has column 7 and row 2: x = 35 - 47.5 + 2 = -10.5 and z = 10 - 30
        // = -20. The divisions and remainders must stay in integers, before the casts, or the rows
        // would blur into a slope.
        const float x = static_cast<float>(i % 20) * 5.0f - 47.5f + static_cast<float>(i % 3);
        const float z = static_cast<float>(i / 20) * 5.0f - 30.0f;
        // Heights run from 1 to 9 in whole units: piece 47 gives 329 % 9 = 5, so a height of 6 and
        // a centre at y = 3.
        const float height = 1.0f + static_cast<float>((i * 7) % 9);
        piece.GetTransform().SetPosition({x, height * 0.5f, z});
        piece.GetTransform().SetEulerAngles({0.0f, static_cast<float>((i * 37) % 90), 0.0f});
        piece.GetTransform().SetLocalScale({1.5f + static_cast<float>(i % 4) * 0.5f, height, 1.5f});
        MeshRenderer& mesh = piece.AddComponent<MeshRenderer>();
        // Every fifth piece is a cylinder, 80 of the 400. As 5 and 6 share no factor, each of the
        // six materials is used with both shapes.
        mesh.SetPrimitive(i % 5 == 0 ? PrimitiveType::Cylinder : PrimitiveType::Box);
        mesh.SetMaterial(materials[static_cast<std::size_t>(i % 6)]);
        mesh.SetStatic(true);
    }
    // Figures that walk: capsules, two materials.
    auto enemy = std::make_shared<Material>(Color{0.7f, 0.25f, 0.2f, 1.0f});
    auto civilian = std::make_shared<Material>(Color{0.25f, 0.45f, 0.75f, 1.0f});
    for (int i = 0; i < 40; ++i) {
        SceneObject& figure = scene.CreateObject("Figure " + std::to_string(i));
        // Four rows of ten, with x from -36 to 36 and z from -20 to 7. Figures are not marked
        // static, since their Pacer moves them in each step.
        figure.GetTransform().SetPosition({static_cast<float>(i % 10) * 8.0f - 36.0f, 1.0f, static_cast<float>(i / 10) * 9.0f - 20.0f});
        MeshRenderer& mesh = figure.AddComponent<MeshRenderer>();
        mesh.SetPrimitive(PrimitiveType::Capsule);
        // One figure in four is a civilian: 10 against 30 enemies.
        mesh.SetMaterial(i % 4 == 0 ? civilian : enemy);
        figure.AddComponent<Pacer>().speed = 1.0f + static_cast<float>(i % 3);
    }
    // Glass panes.
    auto glass = std::make_shared<Material>(Color{0.6f, 0.8f, 1.0f, 0.35f});
    for (int i = 0; i < 12; ++i) {
        SceneObject& pane = scene.CreateObject("Glass " + std::to_string(i));
        pane.GetTransform().SetPosition({static_cast<float>(i) * 6.0f - 33.0f, 2.0f, -8.0f});
        pane.GetTransform().SetLocalScale({3.0f, 3.0f, 0.1f});
        pane.AddComponent<MeshRenderer>().SetMaterial(glass);
    }
    // Fires with smoke, and tracers.
    for (int i = 0; i < 3; ++i) {
        SceneObject& fire = scene.CreateObject("Fire " + std::to_string(i));
        fire.GetTransform().SetPosition({static_cast<float>(i) * 15.0f - 15.0f, 0.5f, 5.0f});
        fire.GetTransform().SetEulerAngles({-90.0f, 0.0f, 0.0f});
        ParticleBurst& flames = fire.AddComponent<ParticleBurst>();
        flames.emissionRate = 80.0f;
        flames.maxLifetime = 1.2f;
        flames.gravity = -2.0f;
        flames.startSize = 0.8f;
        ParticleBurst& smoke = fire.CreateChild("Smoke").AddComponent<ParticleBurst>();
        smoke.emissionRate = 40.0f;
        smoke.additive = false;
        smoke.minLifetime = 2.0f;
        smoke.maxLifetime = 3.0f;
        smoke.startSize = 1.0f;
        smoke.endSize = 3.0f;
        smoke.startColor = {0.3f, 0.3f, 0.3f, 0.6f};
        smoke.endColor = {0.5f, 0.5f, 0.5f, 0.0f};
    }
    for (int i = 0; i < 6; ++i) {
        SceneObject& tracer = scene.CreateObject("Tracer " + std::to_string(i));
        // All six start at x = 0 with the same speed and range, so they sweep abreast between -20
        // and 20, set apart only in y and z.
        tracer.GetTransform().SetPosition({0.0f, 2.0f + static_cast<float>(i), static_cast<float>(i) * 4.0f});
        tracer.AddComponent<TrailRenderer>().time = 0.3f;
        Pacer& pacer = tracer.AddComponent<Pacer>();
        pacer.speed = 6.0f;
        pacer.range = 20.0f;
    }
    // The HUD: a counter, hit points, a row of eight bullets and a reload bar.
    SceneObject& hud = scene.CreateObject("Hud");
    Canvas& canvas = hud.AddComponent<Canvas>();
    canvas.SetReferenceResolution({1280.0f, 720.0f});
    // Makes a child of the HUD with one point as both anchors, so the rectangle hangs on that
    // point and doesn't stretch between two. The returned object lets the caller add the text or
    // image it should show.
    const auto widget = [&](const char* name, Vector2 anchor, Vector2 position, Vector2 size) -> SceneObject& {
        SceneObject& object = hud.CreateChild(name);
        UiRect& rect = object.AddComponent<UiRect>();
        rect.SetAnchors(anchor, anchor);
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return object;
    };
    Text& counter = widget("Enemies", {0.5f, 1.0f}, {0.0f, -40.0f}, {300.0f, 60.0f}).AddComponent<Text>();
    counter.SetText("2 / 5");
    counter.SetFontSize(40);
    counter.SetAlignment(TextAlignment::MiddleCenter);
    counter.SetColor(Color::White());
    Text& health = widget("Health", {0.0f, 0.0f}, {120.0f, 50.0f}, {200.0f, 50.0f}).AddComponent<Text>();
    health.SetText("100");
    health.SetFontSize(32);
    for (int i = 0; i < 8; ++i) {
        // Bullets go leftwards from the right edge, 24 apart and 16 wide, which leaves gaps of 8:
        // the first is at -40 and the eighth at -208.
        widget("Bullet", {1.0f, 0.0f}, {-40.0f - 24.0f * static_cast<float>(i), 60.0f}, {16.0f, 48.0f})
            .AddComponent<Image>()
            .SetColor({0.9f, 0.8f, 0.3f, 1.0f});
    }
    Image& bar = widget("Reload", {1.0f, 0.0f}, {-120.0f, 20.0f}, {200.0f, 12.0f}).AddComponent<Image>();
    bar.SetImageType(ImageType::Filled);
    bar.SetFillAmount(0.6f);

    SceneObject& cameraObject = scene.CreateObject("Camera");
    cameraObject.GetTransform().SetPosition({0.0f, 12.0f, -45.0f});
    // The aim depends on where the camera stands, so the position has to be set first.
    cameraObject.GetTransform().LookAt({0.0f, 0.0f, 5.0f});
    cameraObject.AddComponent<Camera>().SetFieldOfView(50.0f);
    world.AwakeScene(scene);
}

// Nearest-rank percentile without interpolation. It sorts the caller's vector in place, so the
// order of the samples is lost. With 200 samples, p = 0.99 gives 197.01 + 0.5, cut to index 197;
// with 4, the median is index 2, the upper of the middle two. No samples give 0.
double Percentile(std::vector<double>& samples, double p) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

void BM_BusyLevelFrame(benchmark::State& state) {
    std::string why;
    engine::GlContext* gl = SharedContext(why);
    if (gl == nullptr) {
        state.SkipWithError(("no OpenGL context: " + why).c_str());
        return;
    }
    gl->MakeCurrent();
    engine::Screen::SetSize(Width, Height);
    // Declared before the renderers, which are built on a reference to it, so that it is destroyed
    // after these local pointers.
    engine::World world;
    BuildLevel(world);
    const std::string font = std::string(LONGSHOT_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf";
    engine::GlRendererOptions batchedOptions;
    batchedOptions.fontPath = font;
    // Copied from the batched options, so that the batching flag is the only difference between
    // the two renderers.
    engine::GlRendererOptions unbatchedOptions = batchedOptions;
    unbatchedOptions.batchStatic = false;
    auto batched = std::make_shared<engine::GlRenderer>(world, batchedOptions);
    auto unbatched = std::make_shared<engine::GlRenderer>(world, unbatchedOptions);
    engine::RenderModule& module = world.GetModule<engine::RenderModule>();

    // Warm-up of both: GPU copies, batches, buffers and glyphs are made now.
    for (const auto& renderer : {batched, unbatched}) {
        module.SetRenderer(renderer);
        for (int i = 0; i < 20; ++i) {
            world.Step(FrameSeconds);
            gl->SwapBuffers();
        }
    }
    // Waits for the GL work left from the warm-up, which would otherwise be charged to the first
    // timed frame.
    glFinish();

    std::vector<double> shipped, baseline, bare;
    shipped.reserve(100000);
    baseline.reserve(100000);
    bare.reserve(100000);
    std::uint64_t allocations = 0;
    // Returns the milliseconds from just before the draw until GL has finished it. Renderer
    // changes are made outside, so their cost isn't in any sample.
    const auto timed = [&](auto&& draw) {
        const auto start = Clock::now();
        draw();
        glFinish();  // the software rasteriser works on its own threads: wait for the picture
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        module.SetRenderer(batched);
        const testsupport::AllocationCounter counter;
        const double ms = timed([&] {
            // Step runs the whole frame, movement and particles as well as drawing, so both
            // renderers' figures include the same kind of simulation work and their ratio
            // understates the gain in drawing alone.
            world.Step(FrameSeconds);
            gl->SwapBuffers();
        });
        // Read before the push and the unbatched frame, so that only the batched frame's
        // allocations are added.
        allocations += counter.Count();
        shipped.push_back(ms);
        module.SetRenderer(unbatched);
        baseline.push_back(timed([&] {
            world.Step(FrameSeconds);
            gl->SwapBuffers();
        }));
        bare.push_back(timed([&] {
            // The renderer that drew last may have left another framebuffer or viewport set, so
            // both are set again to clear the whole window.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, Width, Height);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl->SwapBuffers();
        }));
    }
    // Draw calls and triangles are those of each renderer's last frame, not averages over the run.
    const engine::RenderStats shippedStats = batched->LastFrameStats();
    const engine::RenderStats baselineStats = unbatched->LastFrameStats();
    // Takes the renderer out of the module while the world and the GL context both still exist.
    module.SetRenderer(nullptr);

    const double shippedMedian = Percentile(shipped, 0.5);
    const double baselineMedian = Percentile(baseline, 0.5);
    state.counters["frame_median_ms"] = shippedMedian;
    state.counters["frame_p99_ms"] = Percentile(shipped, 0.99);
    state.counters["unbatched_median_ms"] = baselineMedian;
    state.counters["unbatched_p99_ms"] = Percentile(baseline, 0.99);
    // Below 1 means batching pays: medians of 4 ms and 10 ms give 0.4. The check avoids a division
    // by zero when there are no samples.
    state.counters["ratio_to_unbatched"] = baselineMedian > 0.0 ? shippedMedian / baselineMedian : 0.0;
    state.counters["clear_swap_median_ms"] = Percentile(bare, 0.5);
    state.counters["draw_calls"] = shippedStats.drawCalls;
    state.counters["unbatched_draw_calls"] = baselineStats.drawCalls;
    state.counters["triangles"] = shippedStats.triangles;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
// The time the library itself prints is for a whole iteration, all three frames together; the
// counters hold the separate figures.
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
