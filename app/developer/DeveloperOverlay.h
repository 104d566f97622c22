#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/developer/WorldLines.h"
#include "engine/math/Vector.h"
#include "game/core/EWeapon.h"

union SDL_Event;
struct SDL_Window;

namespace game {
class DeveloperView;
}  // namespace game

namespace app {

class ContentReload;
class PhaseTimes;

/// A rectangle on the screen, pixels from the top left (as the overlay lays itself out).
struct OverlayRect {
    engine::Vector2 min{0.0f};  ///< top-left corner
    engine::Vector2 max{0.0f};  ///< bottom-right corner
};

/// What the overlay shows, read afresh each frame.
struct OverlayModel {
    const game::DeveloperView* view = nullptr;
    const PhaseTimes* times = nullptr;
    const std::deque<std::string>* trace = nullptr;  ///< the trace's last lines, oldest first
    const ContentReload* reload = nullptr;           ///< nullptr when nothing is watched
    float timeScale = 1.0f;
    WorldLayers* layers = nullptr;  ///< switched by the overlay's own check boxes
};

/// What a frame's controls asked for; applied by the owner after the frame.
struct OverlayActions {
    std::optional<float> timeScale;
    std::optional<int> reloadLevel;  ///< authored level, from 0
    std::optional<int> coins;
    std::optional<int> savedLevel;
    std::optional<game::EWeapon> unlock;
};

/// The developer overlay on Dear ImGui, drawn above the game in five panels (the frame, the
/// level, the figures, the trace, the saved progress) laid out for the screen's shape, so
/// that each lies on screen whatever its size. F1 shows and hides it; while it is shown it
/// takes the mouse and keys that fall on it, and the game gets the rest.
class DeveloperOverlay {
public:
    /// Sets Dear ImGui up over `window` and the current OpenGL (3.3 core) context, with text
    /// in `font` (a TrueType file; ImGui's own font when it cannot be read) sized for a
    /// screen of `screen` pixels. Throws std::runtime_error when ImGui's renderer cannot start.
    DeveloperOverlay(SDL_Window* window, const std::filesystem::path& font, engine::Vector2Int screen);
    ~DeveloperOverlay();
    DeveloperOverlay(const DeveloperOverlay&) = delete;
    DeveloperOverlay& operator=(const DeveloperOverlay&) = delete;

    /// True while shown.
    bool IsOpen() const { return _open; }
    void SetOpen(bool open) { _open = open; }
    /// Takes an SDL event: F1 shows or hides the overlay; while shown, events that fall on it
    /// go to it. True when the game must not get the event.
    bool HandleEvent(const SDL_Event& event);
    /// Draws a frame of the overlay (when shown) into the bound framebuffer of `size` pixels,
    /// and notes what its controls asked for in `actions`.
    void Draw(engine::Vector2Int size, const OverlayModel& model, OverlayActions& actions);

    /// Where each panel lay in the last frame drawn, by title.
    const std::map<std::string, OverlayRect>& Panels() const { return _panels; }
    /// Where a control lay in the last frame drawn ("time scale 0", "level 3", ...), if drawn.
    std::optional<OverlayRect> Control(const std::string& name) const;
    /// For tests: the pointer at `position` (pixels from the top left), pressed or not, in
    /// place of the mouse from the next frame on; nothing gives the mouse back.
    void InjectPointer(std::optional<engine::Vector2> position, bool pressed);

    /// Where the panels go on a screen of `size` pixels, by title, in drawing order.
    static std::vector<std::pair<std::string, OverlayRect>> Layout(engine::Vector2 size);

private:
    void FramePanel(const OverlayModel& model);
    void LevelPanel(const OverlayModel& model, OverlayActions& actions);
    void FiguresPanel(const OverlayModel& model);
    void TracePanel(const OverlayModel& model);
    void ProgressPanel(const OverlayModel& model, OverlayActions& actions);
    void NoteControl(const std::string& name);

    SDL_Window* _window;
    bool _open = false;
    std::map<std::string, OverlayRect> _panels;
    std::map<std::string, OverlayRect> _controls;
    std::optional<engine::Vector2> _injectedAt;
    bool _injectedPressed = false;
    bool _injected = false;
    bool _fieldsSeeded = false;
    int _coinsField = 0;
    int _levelField = 1;
    float _scaleField = 1.0f;
    std::size_t _traceShown = 0;
};

}  // namespace app
