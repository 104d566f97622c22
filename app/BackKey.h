#pragma once

namespace engine {
class World;
}

namespace app {

/// The desktop's back key (Escape, or a phone's back button through SDL), read from the
/// engine's keyboard after each frame: it closes the settings window or the arsenal window
/// when one is open, pauses the game during play (the pause window) and resumes it from
/// there, asks on the main menu whether to quit (and quits when pressed again while asking),
/// and ends the game from the loading screen. On the result windows (which lead on only
/// through their own buttons) it does nothing.
class BackKey {
public:
    /// What the key did this frame.
    enum class Outcome {
        None,           ///< not pressed, or nothing to do where the player is
        ClosedWindow,   ///< the arsenal was open and is closed
        AskedToQuit,    ///< the main menu now asks whether to quit
        Paused,         ///< play is paused: the pause window shows
        Resumed,        ///< the pause window is closed and play goes on
        Quit,           ///< the game is asked to end (engine::Application::Quit)
    };

    /// Acts on a press of Escape in the frame just run in `world`.
    static Outcome Handle(engine::World& world);
};

}  // namespace app
