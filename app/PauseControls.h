#pragma once

namespace engine {
class World;
}

namespace app {

/// What the platform's events do to the pause window: a window that loses its focus or a
/// page that is hidden while a level is played opens it (game::UIPause), so the player comes
/// back to a paused game; on the main menu, the result windows or the loading screen nothing
/// opens (the hidden page's hold still stops time and sound there).
class PauseControls {
public:
    /// Opens the pause window of the running level when there is play to pause; true when it
    /// shows afterwards.
    static bool PauseForAbsence(engine::World& world);
};

}  // namespace app
