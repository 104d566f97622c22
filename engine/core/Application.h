#pragma once

namespace engine {

/// The running application as game code sees it: a way to ask for the end of the run
/// (the main menu's back key, say) without knowing what runs the frames. The app's frame
/// loop reads the request after each frame and leaves cleanly; tests read it too.
class Application {
public:
    Application() = delete;

    /// Asks the application to end after the current frame.
    static void Quit() { Requested() = true; }
    /// True once Quit has been called (until ResetQuit).
    static bool IsQuitRequested() { return Requested(); }
    /// False where the game cannot end itself (a browser's page, which the player closes);
    /// a QUIT button is not offered there.
    static constexpr bool CanQuit() {
#ifdef __EMSCRIPTEN__
        return false;
#else
        return true;
#endif
    }
    /// Forgets a request (the app at start-up, tests between cases).
    static void ResetQuit() { Requested() = false; }

private:
    static bool& Requested() {
        static bool requested = false;
        return requested;
    }
};

}  // namespace engine
