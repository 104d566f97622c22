#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/InputScript.h"
#include "app/OutputFile.h"
#include "engine/math/Vector.h"

namespace engine {
class GlContext;
class GlRenderer;
class InputMapper;
class SdlInput;
class World;
}  // namespace engine

namespace app {

class Autoplay;
class DeveloperTools;
class PlatformServices;
class ScriptPlayer;
class ScriptRecorder;
class Trace;

/// One run of the game, driven from outside a frame at a time: Start, then Frame until it
/// says the run is over, then Stop. The desktop drives it from a loop (GameApp::Run, which
/// also paces the frames); the browser from its frame callback, which paces them itself. Both
/// run the same steps, so a run plays the same game in either.
class GameRun {
public:
    /// Starts a run: reads the input script, finds the content, opens the window (or an
    /// off-screen context when a capture needs one), installs the platform services, opens
    /// the trace and the recording, builds the world and loads the loading scene. Returns
    /// nullptr when the run cannot start, with the exit status in `status` and the reason
    /// printed.
    static std::unique_ptr<GameRun> Start(const Options& options, const std::filesystem::path& executable,
                                          const BuildSettings& settings, int& status);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// Runs one frame: input, the clock, the script and the bot, the world's step, then what
    /// the command line asked to watch for. Returns false once the run is over (the player
    /// quit, a bound was reached, a check failed); call Stop then, and no more frames.
    bool Frame();
    /// Holds a window's frames to the display (vsync) or to 60 a second; the desktop loop
    /// calls it after each frame.
    void Pace();
    /// Ends the run: its last checks and log lines, the scenes unloaded, the trace and the
    /// recording closed. Returns the process's exit status.
    int Stop();

    /// Pauses the game while its window or page cannot be seen (game::GamePause: the time
    /// scale goes to 0, sound is held), and lets it go when it is seen again; in play the
    /// pause window opens too, so the player comes back to a paused game and resumes it.
    void SetHidden(bool hidden);
    /// The window lost (false) or regained its focus: in play the pause window opens and
    /// every pointer and key is lifted, without firing; regaining it changes nothing.
    void SetFocused(bool focused);
    /// The world the run plays.
    engine::World& GetWorld() { return *_world; }
    /// True when the run shows a window (or, in a browser, its canvas).
    bool Windowed() const { return _windowed; }
    /// True once the game scene shows its level (the loading screen and the fade are over):
    /// the first frame a player can act in.
    bool LevelInView() const;
    /// The centre of the on-screen rectangle of the interface object at `path` (names from
    /// the root, separated by '/'), in screen pixels from the bottom left; nothing when no
    /// such object is in a scene. What a script's `at PATH` resolves, for the page's tests.
    std::optional<engine::Vector2> ScreenPointOf(const std::string& path) const;
#if LONGSHOT_DEVELOPER_TOOLS
    /// What --developer adds (the overlay, the content watch), or nullptr without it.
    DeveloperTools* Developer() const { return _developer.get(); }
#endif

private:
    explicit GameRun(const Options& options);

    // --- Start ------------------------------------------------------------------------------
    int ReadScript();
    int FindContent(const std::filesystem::path& executable);
    int OpenDisplay();
    int OpenOutputs();
    void CheckOutputs();
    int BuildWorld(const BuildSettings& settings);
    void MakeDrivers();
#if LONGSHOT_DEVELOPER_TOOLS
    void MakeDeveloperTools();
#endif

    // --- One frame --------------------------------------------------------------------------
    bool BoundReached();
    bool ReadInput();
    double AdvanceClock();
    bool DriveInput(double frameSeconds);
    void StepWorld(double frameSeconds);
    bool WatchAfterStep(double frameSeconds);
    bool WatchFailedLoads();
    bool WatchLevelEnd();
    bool WatchScreenshot();
    void ReadSizes();

    const Options _options;
    std::filesystem::path _contentDir;
    std::optional<InputScript> _script;
    int _status = 0;

    // Declared in the order they must be made; taken down in reverse.
    std::unique_ptr<engine::GlContext> _gl;
    bool _windowed = false;
    bool _vsync = false;
    std::unique_ptr<PlatformServices> _services;
    std::optional<OutputFile> _traceFile;
    std::optional<OutputFile> _recordFile;
    GameContent _content;  // outlives the world, whose composition refers to its template
    std::unique_ptr<engine::World> _world;
    std::shared_ptr<engine::GlRenderer> _renderer;
    std::unique_ptr<engine::InputMapper> _mapper;
    std::unique_ptr<engine::SdlInput> _input;
    std::unique_ptr<Trace> _trace;
    std::unique_ptr<ScriptRecorder> _recorder;
    std::unique_ptr<ScriptPlayer> _player;
    std::unique_ptr<Autoplay> _bot;
#if LONGSHOT_DEVELOPER_TOOLS
    std::unique_ptr<DeveloperTools> _developer;  // goes first: its overlay draws with the GL context
#endif

    // --- The run so far ---------------------------------------------------------------------
    using Clock = std::chrono::steady_clock;
    /// A headless script run without another bound ends the frame after its last line.
    bool _scriptBoundsRun = false;
    Clock::time_point _lastFrame;
    /// When the level first came into view, and the frame count then (for the frame rate).
    std::optional<Clock::time_point> _inViewSince;
    int _inViewFrame = 0;
    Clock::time_point _frameStart;
    int _frame = 0;
    int _framesInGame = 0;
    double _gameSeconds = 0.0;
    /// The scene last announced, by serial: a new scene may take the memory of the old one.
    std::uint64_t _shownScene = 0;
    /// The game scene has been active (the loading screen handed over).
    bool _reachedGame = false;
    /// A scene failed to load and the run said so.
    bool _startFailed = false;
    bool _levelEnded = false;
    bool _levelWon = false;
    bool _stopped = false;
};

}  // namespace app
