// The developer overlay in a run of the shipped game, drawn off-screen: it shows over the
// game and its panels lie on screen at every shape the game is drawn at; its time-scale
// buttons change the clock (and so the trace's time_scale), and its level list reloads the
// scene into the level clicked. Clicks go through Dear ImGui's own widgets, with the pointer
// put where the control was drawn.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GameRun.h"
#include "app/developer/DeveloperOverlay.h"
#include "app/developer/DeveloperTools.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/GlContext.h"
#include "engine/render/DebugLines.h"
#include "engine/render/RenderTargetPng.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/developer/DeveloperView.h"
#include "game/environment/BuildingExplodable.h"

namespace {

namespace fs = std::filesystem;
// Each test starts a complete headless GameRun with the overlay on and steps it until a level is
// in view. It then judges the run by three things: pixels captured into a render target, state
// read from the run's developer objects, and events read back from the trace file. Clicks and key
// presses are only queued or injected, so frames must run after them before a result is read. The
// fixture builds the run, its options and its data folder afresh for each test, and TearDown ends
// the run before the global physics layers are reset.
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

/// Pixels (every fourth in each direction) that differ clearly between two captures of one size.
int Differing(const engine::RenderTarget& a, const engine::RenderTarget& b) {
    int differing = 0;
    // The bounds come from `a` alone, so `b` must be at least as large.
    for (int y = 0; y < a.Height(); y += 4) {
        for (int x = 0; x < a.Width(); x += 4) {
            const auto p = a.GetPixel(x, y);
            const auto q = b.GetPixel(x, y);
            // The three colour differences are summed and alpha is ignored: 8 in each channel
            // makes 24 and does not count, 9 in each makes 27 and does.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++differing;
        }
    }
    return differing;
}

/// LONGSHOT_DEVELOPER_CAPTURE_DIR, when set, names a folder the captures are written to for a look.
void Keep(const engine::RenderTarget& target, const std::string& name) {
    const char* folder = std::getenv("LONGSHOT_DEVELOPER_CAPTURE_DIR");
    if (folder != nullptr && *folder != '\0') engine::WritePng(fs::path(folder) / name, target);
}

class DeveloperOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The probe only answers whether a context can be made. Skipping here leaves `run`
            // null, and gtest still calls TearDown.
            engine::GlContextOptions probe;
            probe.hidden = true;
            std::string why;
            if (!engine::GlContext::TryCreate(probe, &why)) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
        }
        options.headless = true;
        options.developer = options.developerOverlay = true;
        options.contentDir = kContent;
        options.dataDir = data.Path();
        // Far above what is stepped here: up to 600 frames in SetUp and some 300 in the longest
        // test.
        options.frames = 20000;
        options.trace = data.Path() / "trace.jsonl";
        options.traceRealTime = false;
        int status = -1;
        run = app::GameRun::Start(options, "longshot", {}, status);
        ASSERT_NE(run, nullptr) << "status " << status;
        ASSERT_NE(run->Developer(), nullptr);
        ASSERT_NE(run->Developer()->Overlay(), nullptr) << "the overlay has a GL context to draw in";
        // The loop ends either with the level in view or after 600 frames; the assertion after it
        // tells the two apart.
        for (int i = 0; i < 600 && !run->LevelInView(); ++i) ASSERT_TRUE(run->Frame());
        ASSERT_TRUE(run->LevelInView()) << "the level never came into view";
    }
    void TearDown() override {
        // Null when SetUp skipped or the run failed to start.
        if (run) {
            EXPECT_EQ(run->Stop(), 0);
        }
        run.reset();
        // Static state that outlives a run, so it is reset only once the run is destroyed and
        // before the next test starts one.
        engine::PhysicsLayers::Reset();
    }
    app::DeveloperOverlay& Overlay() { return *run->Developer()->Overlay(); }
    void Frames(int n) {
        // A failed assertion returns from this helper alone; the calling test carries on with its
        // next line.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(run->Frame());
    }
    /// Clicks the control drawn under `name`: the pointer pressed on its middle for a frame,
    /// then lifted.
    void Click(const std::string& name) {
        // The rectangle is the one the control was drawn at, so the overlay must be open and have
        // been drawn before a click.
        const std::optional<app::OverlayRect> control = Overlay().Control(name);
        ASSERT_TRUE(control.has_value()) << "no control named '" << name << "' was drawn";
        const engine::Vector2 middle = (control->min + control->max) * 0.5f;
        // The pointer first rests on the control unpressed, so that Dear ImGui sees it hovered
        // before the press. Its buttons act on release over the same widget, so the lift needs a
        // frame of its own to take effect.
        Overlay().InjectPointer(middle, false);
        Frames(1);
        Overlay().InjectPointer(middle, true);
        Frames(1);
        Overlay().InjectPointer(middle, false);
        Frames(2);
    }
    std::vector<std::string> TraceLines(const std::string& event) {
        std::ifstream in(*options.trace);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // The closing quote is part of the match, so asking for "scene" does not also pick up
            // an event whose name merely begins with it.
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    engine::RenderTarget Capture(int width, int height) {
        engine::RenderTarget target(width, height, 24, 4);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(run->GetWorld().GetModule<engine::RenderModule>().CaptureScreen(target));
        return target;
    }

    engine::ScopedDataDirectory data;
    app::Options options;
    std::unique_ptr<app::GameRun> run;
};

TEST_F(DeveloperOverlayTest, ItDrawsOverTheGameWithEveryPanelOnScreenAtEveryShape) {
    const std::vector<std::pair<int, int>> shapes{{2340, 1080}, {1920, 1080}, {2560, 1080},
                                                  {1280, 720},  {1080, 2340}, {800, 600}};
    for (const auto& [w, h] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // No game frame is stepped between the two captures, so the scene stays the same and the
        // difference is the overlay's. The panel rectangles are read before closing it, while they
        // still belong to this shape.
        Overlay().SetOpen(true);
        const engine::RenderTarget shown = Capture(w, h);
        const std::map<std::string, app::OverlayRect> panels = Overlay().Panels();
        Overlay().SetOpen(false);
        const engine::RenderTarget hidden = Capture(w, h);
        Keep(shown, "overlay-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        // The overlay covers a good part of the picture where its panels lie.
        EXPECT_GT(Differing(shown, hidden), (w / 4) * (h / 4) / 5) << "the overlay shows in the capture";
        ASSERT_EQ(panels.size(), 5u);
        for (const auto& [title, rect] : panels) {
            SCOPED_TRACE(title);
            EXPECT_GE(rect.min.x, 0.0f);
            EXPECT_GE(rect.min.y, 0.0f);
            EXPECT_LE(rect.max.x, float(w));
            EXPECT_LE(rect.max.y, float(h));
            EXPECT_GT(rect.max.x - rect.min.x, 100.0f);
            EXPECT_GT(rect.max.y - rect.min.y, 100.0f);
            for (const auto& [other, place] : panels) {
                if (other == title) continue;
                // Two rectangles are apart when one ends before the other begins on either axis.
                // Shared edges are allowed: a panel ending at x = 300 and one starting at 300
                // pass.
                const bool apart = rect.max.x <= place.min.x || place.max.x <= rect.min.x || rect.max.y <= place.min.y ||
                                   place.max.y <= rect.min.y;
                EXPECT_TRUE(apart) << "overlaps " << other;
            }
        }
    }
    Overlay().SetOpen(true);
}

TEST_F(DeveloperOverlayTest, TheWorldsLayersAreDrawnInTheViewWhenAskedFor) {
    // Level 5 has a house standing on its support graph.
    ASSERT_TRUE(run->Developer()->View().ReloadIntoLevel(4));
    // Waits for both conditions: the reload no longer pending and the new level in view.
    for (int i = 0; i < 300 && (run->Developer()->View().ReloadPending() || !run->LevelInView()); ++i) Frames(1);
    ASSERT_EQ(run->Developer()->View().Level().chosen, 4);
    // A building's destruction kit comes into play when the building is first struck; its
    // pieces are put in place here as a blast puts them, standing on one another.
    int kits = 0;
    for (game::BuildingExplodable* building : run->GetWorld().ActiveScene().FindAll<game::BuildingExplodable>()) {
        // Buildings without pieces are passed over; the count below makes sure that at least one
        // had them.
        if (engine::SceneObject* pieces = building->ShatterObject.Get()) {
            pieces->SetActive(true);
            ++kits;
        }
    }
    ASSERT_GT(kits, 0);
    Frames(2);
    app::WorldLayers& layers = run->Developer()->Layers();
    // Taken after the pieces are in place, so that their appearance is not counted as a difference
    // made by the lines.
    const engine::RenderTarget plain = Capture(1280, 720);
    std::size_t all = 0;
    // Pointers to members let one loop switch on each layer alone. Every pass clears the others
    // first, so the line count it adds to `all` is that layer's own.
    for (bool app::WorldLayers::*layer : {&app::WorldLayers::colliders, &app::WorldLayers::navigation, &app::WorldLayers::support}) {
        SCOPED_TRACE(layer == &app::WorldLayers::colliders ? "colliders" : layer == &app::WorldLayers::navigation ? "navigation" : "support");
        layers = {};
        layers.*layer = true;
        Frames(1);
        EXPECT_GT(run->Developer()->Lines().Lines().size(), 10u);
        all += run->Developer()->Lines().Lines().size();
    }
    layers.colliders = layers.navigation = layers.support = true;
    Frames(1);
    // The lines are made anew for the frame, not piled onto the last ones: layers giving 40, 25
    // and 15 lines alone must give exactly 80 together.
    EXPECT_EQ(run->Developer()->Lines().Lines().size(), all);
    const engine::RenderTarget lined = Capture(1280, 720);
    Keep(lined, "world-layers-1280x720.png");
    // Between the panels, over the 3D view.
    int differing = 0;
    // This area holds 115 by 130 samples, 14950 in all, so the 200 asked for is little more than
    // one in a hundred; thin lines cover few pixels.
    for (int y = 100; y < 620; y += 4) {
        for (int x = 400; x < 860; x += 4) {
            const auto p = plain.GetPixel(x, y);
            const auto q = lined.GetPixel(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++differing;
        }
    }
    EXPECT_GT(differing, 200) << "the lines show in the view";
    layers = {};
    Frames(1);
    EXPECT_TRUE(run->Developer()->Lines().Empty());
}

TEST_F(DeveloperOverlayTest, F1PressedInTheWindowHidesAndShowsIt) {
    // Press and release are both queued before the one frame that reads them, so each call is a
    // whole key stroke and toggles once. SDL_PushEvent returns 1 only when the event was really
    // queued.
    const auto pressF1 = [this] {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_F1;
        event.key.keysym.scancode = SDL_SCANCODE_F1;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        event.type = SDL_KEYUP;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        Frames(1);
    };
    ASSERT_TRUE(Overlay().IsOpen());
    pressF1();
    EXPECT_FALSE(Overlay().IsOpen());
    const engine::RenderTarget hidden = Capture(1280, 720);
    pressF1();
    EXPECT_TRUE(Overlay().IsOpen());
    const engine::RenderTarget shown = Capture(1280, 720);
    // A 1280x720 capture has 320 by 180 samples, so more than 11520 of them, a fifth, must differ.
    EXPECT_GT(Differing(shown, hidden), 320 * 180 / 5);
}

TEST_F(DeveloperOverlayTest, TheTimeScaleButtonsSetTheClockAndTheTraceSaysSo) {
    Click("time scale 0");
    EXPECT_EQ(run->GetWorld().GetClock().TimeScale(), 0.0f);
    // Also shows that the overlay still takes clicks while the clock stands at 0.
    Click("time scale 0.25");
    EXPECT_EQ(run->GetWorld().GetClock().TimeScale(), 0.25f);
    Frames(1);
    const std::vector<std::string> lines = TraceLines("time_scale");
    // One line for each change and none for the scale the run started with.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"scale\":0.0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"scale\":0.25"), std::string::npos) << lines[1];
}

TEST_F(DeveloperOverlayTest, TheLevelListReloadsTheSceneIntoTheLevelClicked) {
    const game::DeveloperView& view = run->Developer()->View();
    ASSERT_EQ(view.Level().chosen, 0);
    ASSERT_GE(view.Level().levelNames.size(), 3u);
    // SetUp's own loading may already have traced scenes, so only the increase is checked.
    const std::size_t scenes = TraceLines("scene").size();
    Click("level 3");
    // The control's name counts from 1 and `chosen` from 0, so "level 3" is index 2.
    for (int i = 0; i < 240 && (view.Level().chosen != 2 || view.ReloadPending()); ++i) Frames(1);
    EXPECT_EQ(view.Level().chosen, 2);
    EXPECT_EQ(view.Level().name, view.Level().levelNames[2]);
    const std::vector<std::string> lines = TraceLines("scene");
    ASSERT_EQ(lines.size(), scenes + 1);
    EXPECT_NE(lines.back().find("\"reload\":true"), std::string::npos) << lines.back();
    // The new level's figures are the ones listed.
    Frames(2);
    EXPECT_FALSE(view.Agents().empty());
    // Civil figures are listed among the agents but not counted as enemies: four agents with one
    // civil make a count of 3.
    EXPECT_EQ(view.Level().enemyCount,
              std::count_if(view.Agents().begin(), view.Agents().end(), [](const auto& a) { return !a.civil; }));
}

}  // namespace
