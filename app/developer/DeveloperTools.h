#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/developer/PhaseTimes.h"
#include "app/developer/WorldLines.h"

union SDL_Event;

namespace engine {
class ContentLibrary;
class DebugLines;
class GlContext;
class GlRenderer;
class World;
}  // namespace engine

namespace game {
class DeveloperView;
}  // namespace game

namespace app {

class ContentReload;
class ContentWatcher;
class DeveloperOverlay;
class Trace;

/// What `--developer` adds to a run's frames: the overlay (with a window or an off-screen
/// context to draw in), the watch on the content folder that reloads what changed, the lines
/// of the world's layers in the 3D view, and the frame's timing by phase. A run without
/// `--developer` makes none of it, so its frames are what they always were.
class DeveloperTools {
public:
    /// Sets the tools up for a run of `world`. `gl` and `renderer` may be null (a headless
    /// run with nothing to draw: no overlay then, the watch still works); `trace` may be null.
    /// `open` shows the overlay from the start.
    DeveloperTools(engine::World& world, engine::GlContext* gl, engine::GlRenderer* renderer,
                   std::shared_ptr<engine::ContentLibrary> library, const std::filesystem::path& font, bool open);
    ~DeveloperTools();
    DeveloperTools(const DeveloperTools&) = delete;
    DeveloperTools& operator=(const DeveloperTools&) = delete;

    /// Passes a window event to the overlay; true when the game must not get it.
    bool HandleEvent(const SDL_Event& event);
    /// Call right before World::Step.
    void BeforeStep();
    /// Call right after World::Step: the frame's timing, the content watch, the game's view
    /// read anew, the overlay's requests carried out, the world's lines for the next frame.
    void AfterStep();
    /// Takes one line of the trace (as written) for the overlay's list.
    void TraceLine(const std::string& line);

    // --- For tests and tools --------------------------------------------------------------
    /// The overlay, or nullptr when there is nothing to draw it in.
    DeveloperOverlay* Overlay() const { return _overlay.get(); }
    /// What the overlay reads of the game.
    game::DeveloperView& View() const { return *_view; }
    /// The content watch's reloads, or nullptr when the folder is not watched.
    const ContentReload* Reload() const { return _reload.get(); }
    /// The layers drawn in the 3D view.
    WorldLayers& Layers() { return _layers; }
    /// The lines of the layers asked for, as the next frame draws them.
    const engine::DebugLines& Lines() const { return *_lines; }
    /// The frames' timing by phase.
    const PhaseTimes& Times() const { return _times; }

private:
    void DrawOverlay(int width, int height);
    void ApplyActions();

    engine::World& _world;
    engine::GlRenderer* _renderer;
    std::unique_ptr<game::DeveloperView> _view;
    std::unique_ptr<DeveloperOverlay> _overlay;
    std::unique_ptr<ContentWatcher> _watcher;
    std::unique_ptr<ContentReload> _reload;
    std::shared_ptr<engine::DebugLines> _lines;
    WorldLayers _layers;
    PhaseTimes _times;
    std::deque<std::string> _trace;
    std::set<std::string> _changed;
    struct Actions;
    std::unique_ptr<Actions> _actions;

    using Clock = std::chrono::steady_clock;
    Clock::time_point _stepStart{};
    Clock::time_point _lastEnd{};
    bool _timed = false;
    double _renderSecondsBefore = 0.0;
};

}  // namespace app
