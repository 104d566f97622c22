/*
 * Surrounds each world step of a developer run: BeforeStep and AfterStep must bracket the step,
 * and AfterStep turns the clock readings into a timing record, refreshes the game's view, carries
 * out requests and passes on file changes and world lines. The overlay is drawn through a callback
 * given to the renderer; it reads this object's state and writes what its controls asked for into
 * the pending actions, which the next AfterStep takes. Overlay, watcher and reload may each be
 * null, so they are tested before use.
 */
#include "app/developer/DeveloperTools.h"

#include <SDL.h>

#include <cstdio>
#include <exception>

#include <nlohmann/json.hpp>

#include "app/developer/ContentReload.h"
#include "app/developer/ContentWatcher.h"
#include "app/developer/DeveloperOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/GlContext.h"
#include "engine/render/DebugLines.h"
#include "engine/render/GlRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "game/developer/DeveloperView.h"

namespace app {

namespace {
/// Trace lines kept for the overlay.
constexpr std::size_t TraceLinesKept = 400;

/// A trace line as the overlay lists it: the frame, the game time, the event and its fields
/// (`frame 412  6.85 s  hit  agent=1 name="Enemy 2" damage=50 ...`).
std::string ShortLine(const std::string& line) {
    // With exceptions off, text that is not JSON parses to a discarded value, which is no object,
    // so the line is listed as it came.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!j.is_object()) return line;
    char head[64];
    std::snprintf(head, sizeof head, "%-6lld %7.2f s  ", static_cast<long long>(j.value("frame", 0)), j.value("time", 0.0));
    std::string text = head;
    text += j.value("event", std::string("?"));
    for (const auto& [key, value] : j.items()) {
        // The first three are left out of the fields along with the event: frame, time and event
        // already stand in the head, and "real" is not shown at all.
        if (key == "frame" || key == "time" || key == "real" || key == "event") continue;
        // Strings keep their quotes, and bytes that are not valid UTF-8 are replaced, where the
        // default handler would throw.
        text += "  " + key + "=" + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return text;
}

}  // namespace

// Defined here so that the header needs only a forward declaration and does not pull in the
// overlay's header.
struct DeveloperTools::Actions {
    OverlayActions pending;
};

DeveloperTools::DeveloperTools(engine::World& world, engine::GlContext* gl, engine::GlRenderer* renderer,
                               std::shared_ptr<engine::ContentLibrary> library, const std::filesystem::path& font,
                               bool open)
    : _world(world), _renderer(renderer), _view(std::make_unique<game::DeveloperView>(world)),
      _lines(std::make_shared<engine::DebugLines>()), _actions(std::make_unique<Actions>()) {
    // The phases of the frame graph; off in a player's run, where nobody reads them.
    _world.SetStepTiming(true);
    // Drawing needs both the context and the renderer; without either, the view, the timing and
    // the watch still work.
    if (gl != nullptr && renderer != nullptr) {
        if (renderer->IsEs()) {
            engine::Log::Warning("developer overlay: not drawn on an OpenGL ES context");
        } else {
            // A failed overlay start costs only the overlay: the exception ends here with _overlay
            // still null, and the renderer is given neither the callback nor the lines.
            try {
                _overlay = std::make_unique<DeveloperOverlay>(gl->Window(), font, gl->DrawableSize());
                _overlay->SetOpen(open);
                renderer->SetScreenOverlay([this](engine::Vector2Int size) { DrawOverlay(size.x, size.y); });
                renderer->SetDebugLines(_lines);
                engine::Log::Info("developer overlay: F1 shows and hides it");
            } catch (const std::exception& error) {
                engine::Log::Warning(std::string("developer overlay: ") + error.what());
            }
        }
    }
    if (library) {
        _watcher = std::make_unique<ContentWatcher>(library->Root());
        // _reload exists only while the folder is really watched, which is also how the overlay
        // learns that nothing is.
        if (_watcher->Watching()) {
            _reload = std::make_unique<ContentReload>(world, *_view, library);
            engine::Log::Info("content watch: " + library->Root().string() + " (a saved file reloads what uses it)");
        }
    }
}

// The renderer's callback captures this object, so it is taken back before the members go. Both
// the renderer and the world must therefore outlive the tools.
DeveloperTools::~DeveloperTools() {
    if (_renderer != nullptr) {
        _renderer->SetScreenOverlay({});
        _renderer->SetDebugLines(nullptr);
    }
    _world.SetStepTiming(false);
}

bool DeveloperTools::HandleEvent(const SDL_Event& event) { return _overlay && _overlay->HandleEvent(event); }

void DeveloperTools::TraceLine(const std::string& line) {
    _trace.push_back(ShortLine(line));
    while (_trace.size() > TraceLinesKept) _trace.pop_front();
}

void DeveloperTools::BeforeStep() {
    _stepStart = Clock::now();
    // Read before the step so that AfterStep can take the difference as this step's drawing time.
    _renderSecondsBefore = _world.Timings().PhaseSeconds(engine::FramePhase::Render);
}

void DeveloperTools::AfterStep() {
    const Clock::time_point end = Clock::now();
    const double render = _world.Timings().PhaseSeconds(engine::FramePhase::Render) - _renderSecondsBefore;
    const double step = std::chrono::duration<double>(end - _stepStart).count();
    // The first step has no earlier end to measure from, so recording starts with the second. With
    // 16 ms between ends, a 6 ms step and 2 ms of it drawing, the record is 4, 2 and 10 ms.
    if (_timed) {
        const double frame = std::chrono::duration<double>(end - _lastEnd).count();
        _times.Add({std::max(0.0, step - render), std::max(0.0, render), std::max(0.0, frame - step)});
    }
    _timed = true;
    _lastEnd = end;
    // The timings add up per module and phase; what was read is forgotten, so they stay small.
    _world.ResetTimings();

    // Read before Refresh: a reload that was pending before it and no longer is after it has just
    // finished, and that change is what SceneReloaded is told of.
    const bool reloading = _view->ReloadPending();
    // Set before Refresh, so that routes are asked for only while the overlay is open with its
    // navigation layer on.
    _view->SetRoutes(_overlay && _overlay->IsOpen() && _layers.navigation);
    _view->Refresh();
    if (reloading && !_view->ReloadPending() && _reload) _reload->SceneReloaded();
    ApplyActions();
    if (_watcher && _reload) {
        // A save may come as several events over a frame or two: what changed is put in once
        // a frame passes without more.
        const std::set<std::string> changed = _watcher->Poll();
        // Changes from successive frames merge into one set, so a file reported twice counts once.
        // If two frames report files and the third reports none, the third applies them all
        // together.
        if (!changed.empty()) {
            _changed.insert(changed.begin(), changed.end());
        } else if (!_changed.empty()) {
            std::set<std::string> batch;
            // Emptied before Apply runs, so a batch is handed over once.
            batch.swap(_changed);
            _reload->Apply(batch);
        }
    }
    if (_overlay && _overlay->IsOpen() && _layers.Any()) {
        CollectWorldLines(_world, *_view, _layers, *_lines);
    } else {
        // Lines from an earlier frame would otherwise stay in view after the overlay or its last
        // layer is switched off.
        _lines->Clear();
    }
}

void DeveloperTools::DrawOverlay(int width, int height) {
    if (!_overlay) return;
    OverlayModel model;
    model.view = _view.get();
    model.times = &_times;
    model.trace = &_trace;
    model.reload = _reload.get();
    model.timeScale = _world.GetClock().TimeScale();
    model.layers = &_layers;
    _overlay->Draw({width, height}, model, _actions->pending);
}

void DeveloperTools::ApplyActions() {
    OverlayActions actions = _actions->pending;
    // Taken and reset together, so a request is carried out once and the next drawing starts with
    // none.
    _actions->pending = {};
    if (actions.timeScale) {
        _world.GetClock().SetTimeScale(*actions.timeScale);
        engine::Log::Info("developer: time scale " + std::to_string(*actions.timeScale));
    }
    // The request counts levels from 0 and the log from 1: index 2 is logged as level 3, and only
    // when the view accepts the reload.
    if (actions.reloadLevel && _view->ReloadIntoLevel(*actions.reloadLevel)) {
        engine::Log::Info("developer: reloading into level " + std::to_string(*actions.reloadLevel + 1));
    }
    if (actions.coins) _view->SetCoins(*actions.coins);
    if (actions.savedLevel) _view->SetSavedLevel(*actions.savedLevel);
    if (actions.unlock) _view->UnlockRifle(*actions.unlock);
}

}  // namespace app
