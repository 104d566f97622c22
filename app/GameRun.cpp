#include "app/GameRun.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include "app/Autoplay.h"
#include "app/BackKey.h"
#include "app/ContentLocator.h"
#include "app/Interrupt.h"
#include "app/OutputFile.h"
#include "app/PauseControls.h"
#include "app/StartFailure.h"
#include "app/KeyboardControls.h"
#include "app/Trace.h"
#if LONGSHOT_DEVELOPER_TOOLS
#include "app/developer/DeveloperTools.h"
#endif
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Threads.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/AudioOutput.h"
#include "engine/platform/SilentAudioMixer.h"
#include "engine/platform/ControllerRumbleHaptics.h"
#include "engine/platform/DesktopSocialSdk.h"
#include "engine/platform/GlContext.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/InputMapper.h"
#include "engine/platform/InternetReachability.h"
#include "engine/platform/JsonLinesAnalyticsClient.h"
#include "engine/platform/OutboxRemoteStore.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Social.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/AtomicWriteQueue.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/SafeFile.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/progression/DeveloperOptions.h"
#include "game/progression/PPSerialization.h"
#include "game/scenes/LoaderManager.h"
#include "game/scenes/ReloadSceneManager.h"
#include "game/ui/GamePause.h"
#include "game/ui/GameSettings.h"
#include "game/ui/UINavigation.h"

#ifdef LONGSHOT_PIN_GL_DRIVERS
// The sanitized build keeps the GL driver loaded to the end, so that the leak check can tell
// the driver's one-time allocations from ours.
#include "tests/support/GlDriverPin.h"
#endif

namespace app {

namespace {

namespace fs = std::filesystem;

/// The font the interface's text is drawn with, under the content folder.
constexpr const char* FontFile = "fonts/DejaVuSans.ttf";

std::string_view ReachabilityName(engine::NetworkReachability reachability) {
    switch (reachability) {
        case engine::NetworkReachability::NotReachable: return "not reachable";
        case engine::NetworkReachability::ViaCarrierNetwork: return "via a carrier network";
        case engine::NetworkReachability::ViaLocalAreaNetwork: return "via a local network";
    }
    return "unknown";
}

/// True when something on the command line ends a run that has no window: a frame count, the
/// bot, a script, the level's end, or the one capture of --screenshot.
bool BoundsHeadlessRun(const Options& options, bool script) {
    return options.frames || options.autoplay || script || options.untilLevelEnd || options.screenshot;
}

/// True when something could show a window: an X or Wayland display, a video driver the
/// user chose on purpose, or (in the web build) the page's canvas.
bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
#endif
}

/// True for SDL's video drivers that draw without showing anything.
bool IsWindowless(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

void PrintError(const std::string& message) { std::fprintf(stderr, "longshot: %s\n", message.c_str()); }

/// Says why a run without a window cannot go on (nothing would ever end it).
int RefuseUnboundedRun(bool askedHeadless) {
    PrintError(askedHeadless ? "--headless needs a bound: add --frames N, --autoplay N, --script FILE or --until-level-end"
                             : "no display to show the game on; start it where there is one, or bound a run without "
                               "one with --frames N, --autoplay N, --script FILE or --until-level-end");
    return CommandLine::UsageStatus;
}

/// True once the loading screen has handed over to the game scene and the level is in
/// view: the game scene is active, `framesInGame` of its frames have run (at least one: the
/// level is chosen on the first) and the black patch that hides the start of a scene has
/// faded out.
bool LevelShown(engine::World& world, int gameBuildIndex, int framesInGame) {
    if (!world.HasActiveScene() || world.ActiveScene().BuildIndex() != gameBuildIndex || framesInGame < 1) return false;
    game::ReloadSceneManager* reloader = game::ReloadSceneManager::Current();
    if (reloader == nullptr) return true;  // a game scene without the fade shows its level at once
    engine::Image* patch = reloader->blackPatch.Get();
    return patch == nullptr || !patch->IsActiveAndEnabled() || patch->DrawColor().a <= 0.004f;
}

/// The OpenGL renderer of the world's cameras and canvases, with the content's font.
std::shared_ptr<engine::GlRenderer> InstallRenderer(engine::World& world, const fs::path& contentDir,
                                                    engine::RenderScale scale) {
    engine::GlRendererOptions options;
    options.renderScale = scale;
    const fs::path font = contentDir / FontFile;
    std::error_code error;
    if (fs::is_regular_file(font, error)) {
        options.fontPath = font;
    } else {
        engine::Log::Warning("display: no font at " + font.string() + "; text is not drawn");
    }
    auto renderer = std::make_shared<engine::GlRenderer>(world, options);
    world.GetModule<engine::RenderModule>().SetRenderer(renderer);
    return renderer;
}

/// Writes what the player sees (the cameras, the scope and the interface) at the screen's
/// size to `file` as PNG: an empty string when written, else what went wrong.
std::string CaptureTo(engine::World& world, const fs::path& file) {
    if (const std::string refusal = OutputFile::CaptureRefusal(file); !refusal.empty()) {
        return "cannot capture " + file.string() + ": " + refusal;
    }
    try {
        engine::RenderTarget target(engine::Screen::Width(), engine::Screen::Height(), 24, 4);
        if (!world.GetModule<engine::RenderModule>().CaptureScreen(target)) return "cannot capture " + file.string() + ": nothing draws";
        const std::vector<std::uint8_t> png = engine::Png::Encode(target.Width(), target.Height(), target.Pixels());
        engine::SafeFile::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    } catch (const std::exception& error) {
        return "cannot capture " + file.string() + ": " + error.what();
    }
    return {};
}

/// A script's `capture FILE`.
std::string ScriptCapture(engine::World& world, const fs::path& file) {
    std::string error = CaptureTo(world, file);
    if (error.empty()) {
        engine::Log::Info("capture: " + file.string());
        Trace::Captured(file.string(), engine::Screen::Width(), engine::Screen::Height());
    }
    return error;
}

}  // namespace

/// The platform services of a run, installed for it and taken down (their files flushed)
/// before the process ends.
class PlatformServices {
public:
    explicit PlatformServices(bool haptics) {
        engine::Analytics::SetClient(std::make_shared<engine::JsonLinesAnalyticsClient>());
        engine::Social::SetSdk(std::make_shared<engine::DesktopSocialSdk>());
        game::PPSerialization::SetRemoteStore(std::make_shared<engine::OutboxRemoteStore>());
        if (haptics) engine::Haptics::SetBackend(std::make_shared<engine::ControllerRumbleHaptics>());
        // For a developer; a player has nothing to do about it (the game plays offline alike).
        engine::Log::Debug(std::string("network: internet ") +
                           std::string(ReachabilityName(engine::InternetReachability::Reachability())));
    }
    ~PlatformServices() {
        engine::Haptics::SetBackend(nullptr);
        game::PPSerialization::SetRemoteStore(nullptr);
        engine::Social::SetSdk(nullptr);
        engine::Analytics::SetClient(nullptr);
    }
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;
};

GameRun::GameRun(const Options& options) : _options(options) {}

GameRun::~GameRun() {
    engine::AtomicWriteQueue::SetEnabled(false);
    Interrupt::Uninstall();
}

// --- Start ------------------------------------------------------------------------------------

std::unique_ptr<GameRun> GameRun::Start(const Options& options, const fs::path& executable,
                                        const BuildSettings& settings, int& status) {
    engine::Application::ResetQuit();
    engine::Keyboard::Reset();
    Interrupt::Install();

    // Without a display (or asked for none) only a bounded run makes sense; one line says so
    // before anything else is set up.
    if ((options.headless || !DisplayAvailable()) && !BoundsHeadlessRun(options, options.script.has_value())) {
        status = RefuseUnboundedRun(options.headless);
        return nullptr;
    }
    std::unique_ptr<GameRun> run(new GameRun(options));
    // Saves wait for the disk on a thread of their own, not in the frame that makes them
    // (where the build has threads: the web build writes them in the frame).
    engine::AtomicWriteQueue::SetEnabled(engine::Threads::Enabled());
    if ((status = run->ReadScript()) != 0 || (status = run->FindContent(executable)) != 0) return nullptr;
    engine::Random::Shared().Seed(options.seed.value_or(engine::Random::DefaultSeed));
    game::DeveloperOptions::SetEnabled(options.developer);
    if ((status = run->OpenDisplay()) != 0) return nullptr;
    // A headless run plays and traces the same whatever setting its data directory holds.
    game::GameSettings::SetKillCamOverride(options.killCam ? std::optional<bool>(true)
                                           : run->_windowed ? std::nullopt
                                                            : std::optional<bool>(false));
    run->_services = std::make_unique<PlatformServices>(run->_windowed);
    if ((status = run->OpenOutputs()) != 0) return nullptr;
    if ((status = run->BuildWorld(settings)) != 0) return nullptr;
    run->MakeDrivers();
    return run;
}

int GameRun::ReadScript() {
    // Read whole before anything runs.
    if (!_options.script) return 0;
    auto loaded = InputScript::Load(*_options.script);
    if (auto* error = std::get_if<InputScript::ParseError>(&loaded)) {
        PrintError("--script " + _options.script->string() + ": " + error->message);
        return CommandLine::UsageStatus;
    }
    _script = std::move(std::get<InputScript>(loaded));
    return 0;
}

int GameRun::FindContent(const fs::path& executable) {
    if (_options.contentDir) {
        _contentDir = fs::absolute(*_options.contentDir);
    } else {
        std::vector<fs::path> tried;
        auto found = ContentLocator::Find(executable, &tried);
        if (!found) {
            std::string places;
            for (const fs::path& p : tried) places += "\n  " + p.string();
            PrintError(std::string("cannot find the content folder (a folder holding ") + ContentLocator::MarkerFile +
                       "); give one with --content DIR. Looked in:" + places);
            return GameApp::FailureStatus;
        }
        _contentDir = *found;
    }
    if (_options.dataDir) engine::DataDirectory::SetOverride(fs::absolute(*_options.dataDir));
    // A data directory that cannot be made or written costs the saving, not the game: one
    // warning says so, and every service goes on without writing.
    if (const std::optional<fs::path> data = engine::DataDirectory::Writable()) {
        engine::Log::Info("progress is saved in " + data->string());
    }
    engine::Log::Debug("content: " + _contentDir.string());
    return 0;
}

int GameRun::OpenDisplay() {
    // A window when one can be had; otherwise headless, drawing only for a capture.
    if (!_options.headless && !DisplayAvailable()) {
        engine::Log::Info("display: no display available (DISPLAY and WAYLAND_DISPLAY are unset); running headless");
    } else if (!_options.headless) {
        engine::GlContextOptions window;
        window.width = _options.windowWidth;
        window.height = _options.windowHeight;
        window.fullscreen = _options.fullscreen;
        std::string why;
        _gl = engine::GlContext::TryCreate(window, &why);
        if (_gl && IsWindowless(_gl->VideoDriver())) {
            why = "only the " + _gl->VideoDriver() + " video driver started";
            _gl.reset();
        }
        if (_gl) {
            _windowed = true;
        } else {
            engine::Log::Info("display: no window can be opened (" + why + "); running headless");
        }
    }
    // A window was wanted and none could be opened: nothing would ever end the run.
    if (!_windowed && !BoundsHeadlessRun(_options, _script.has_value())) return RefuseUnboundedRun(_options.headless);
    // A developer's script may press the key of the main camera's capture.
    const bool needsCapture = _options.screenshot || (_script && (_script->Captures() || _options.developer)) ||
                              _options.developerOverlay;
    if (!_windowed && needsCapture) {
        engine::GlContextOptions offscreen;
        offscreen.width = _options.windowWidth;
        offscreen.height = _options.windowHeight;
        offscreen.hidden = true;
        offscreen.vsync = false;
        std::string why;
        _gl = engine::GlContext::TryCreate(offscreen, &why);
        if (!_gl) {
            PrintError("cannot capture " + (_options.screenshot ? _options.screenshot->string() : std::string("for the script")) +
                       ": no off-screen OpenGL context (" + why + ")");
            return GameApp::FailureStatus;
        }
    }
    engine::Screen::SetSize(_options.windowWidth, _options.windowHeight);
#ifdef LONGSHOT_PIN_GL_DRIVERS
    if (_gl) testsupport::PinGlDrivers();
#endif
    if (_gl) {
        const engine::Vector2Int drawable = _gl->DrawableSize();
        engine::Screen::SetSize(drawable.x, drawable.y);
    }
    return 0;
}

int GameRun::OpenOutputs() {
    // What the user named is written only when it is a file (see OutputFile); nothing is
    // replaced that is not one.
    if (_options.screenshot) {
        if (const std::string refusal = OutputFile::CaptureRefusal(*_options.screenshot); !refusal.empty()) {
            PrintError("cannot capture " + _options.screenshot->string() + ": " + refusal);
            return GameApp::FailureStatus;
        }
    }
    for (auto [path, flag, out] : {std::tuple{&_options.trace, "--trace", &_traceFile},
                                   std::tuple{&_options.record, "--record", &_recordFile}}) {
        if (!*path) continue;
        auto opened = OutputFile::Open(**path, flag, _options.streamOutputs);
        if (auto* error = std::get_if<std::string>(&opened)) {
            PrintError(*error);
            return GameApp::FailureStatus;
        }
        out->emplace(std::move(std::get<OutputFile>(opened)));
    }
    return 0;
}

void GameRun::CheckOutputs() {
    // Each output's first failed write is said at once; the run ends with status 1 (Stop).
    for (std::optional<OutputFile>* out : {&_traceFile, &_recordFile}) {
        if (!*out) continue;
        if (const std::string failure = (*out)->Check(); !failure.empty()) PrintError(failure);
    }
}

int GameRun::BuildWorld(const BuildSettings& settings) {
    _world = std::make_unique<engine::World>();
    std::shared_ptr<engine::IAudioMixer> mixer = engine::AudioOutput::Open(_windowed);
    // One line on sound for the player (a silent device has said why already).
    if (dynamic_cast<const engine::SilentAudioMixer*>(mixer.get()) == nullptr) {
        engine::Log::Info(game::GameSettings::IsOn(game::ESetting::Sound)
                              ? "sound: on"
                              : "sound: off (switched off in the game's settings; the main menu switches it on)");
    }
    _world->GetModule<engine::AudioSystem>().SetMixer(std::move(mixer));
    if (_gl) {
        try {
            _renderer = InstallRenderer(*_world, _contentDir,
                                        _options.renderScale.value_or(_windowed ? engine::RenderScale::Automatic()
                                                                                : engine::RenderScale::Fixed(1.0f)));
        } catch (const std::exception& error) {
            PrintError(std::string("cannot draw: ") + error.what());
            return GameApp::FailureStatus;
        }
    }
    // The player's saved settings, but a --render-scale given for this run wins over theirs.
    game::GameSettings::SetCommandLineRenderScale(*_world, _options.renderScale.has_value());
    game::GameSettings::SetFixedFrameTimes(*_world, !_windowed);
    game::GameSettings::ApplyAll(*_world);
    try {
        _content = GameApp::Start(*_world, _contentDir, settings);
    } catch (const std::exception& error) {
        PrintError(std::string("cannot start the game: ") + error.what());
        return GameApp::FailureStatus;
    }
    return 0;
}

void GameRun::MakeDrivers() {
    engine::World& world = *_world;
    _mapper = std::make_unique<engine::InputMapper>(world);
    _input = std::make_unique<engine::SdlInput>(*_mapper);
    ReadSizes();
#if LONGSHOT_DEVELOPER_TOOLS
    // The overlay lists the trace's last events, also when no file is written.
    if (_options.developer && !_traceFile) _trace = std::make_unique<Trace>(world, nullptr, _options.traceRealTime);
#endif
    if (_traceFile && !_trace) _trace = std::make_unique<Trace>(world, _traceFile->Get(), _options.traceRealTime);
    if (_recordFile) _recorder = std::make_unique<ScriptRecorder>(*_mapper, _recordFile->Get());
    if (_script) _player = std::make_unique<ScriptPlayer>(*_script, world, *_mapper, _gl ? &ScriptCapture : nullptr);
    _scriptBoundsRun = _script && !_windowed && !_options.frames && !_options.untilLevelEnd && !_options.autoplay;
    if (_options.autoplay) _bot = std::make_unique<Autoplay>(world, *_mapper, *_options.autoplay);
    _vsync = _windowed && !_options.unpaced && _gl->SetVsync(true);
    if (_windowed && _options.unpaced) _gl->SetVsync(false);
#ifndef __EMSCRIPTEN__  // the browser paces its frame callback itself
    if (_windowed && !_vsync && !_options.unpaced) engine::Log::Info("display: no vsync; frames are paced to 60 a second");
#endif
#if LONGSHOT_DEVELOPER_TOOLS
    if (_options.developer) MakeDeveloperTools();
#endif
    _lastFrame = Clock::now();
}

#if LONGSHOT_DEVELOPER_TOOLS
void GameRun::MakeDeveloperTools() {
    _developer = std::make_unique<DeveloperTools>(*_world, _gl.get(), _renderer.get(), _content.library,
                                                  _contentDir / FontFile, _options.developerOverlay);
    if (_trace) _trace->SetLineListener([tools = _developer.get()](const std::string& line) { tools->TraceLine(line); });
}
#endif

void GameRun::ReadSizes() {
    if (!_gl) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_gl->Window(), &w, &h);
    const engine::Vector2Int drawable = _gl->DrawableSize();
    _input->SetSizes({w, h}, drawable);
    engine::Screen::SetSize(drawable.x, drawable.y);
}

// --- One frame --------------------------------------------------------------------------------

bool GameRun::Frame() {
    if (_stopped) return false;
    if (BoundReached() || !ReadInput()) return false;
    const double frameSeconds = AdvanceClock();
    if (!DriveInput(frameSeconds)) return false;
    StepWorld(frameSeconds);
    engine::AtomicWriteQueue::Poll();
    if (!WatchAfterStep(frameSeconds)) return false;
    if (_windowed) _gl->SwapBuffers();
    return true;
}

bool GameRun::BoundReached() {
    if (Interrupt::Requested() || engine::Application::IsQuitRequested()) return true;
    if (!_options.frames || _frame < *_options.frames) return false;
    if (!_reachedGame && !_startFailed && _status == 0) {
        PrintError("--frames " + std::to_string(*_options.frames) +
                   ": the run ended before the game scene was reached (it was still loading)");
        _status = GameApp::FailureStatus;
    }
    if (_options.screenshot) {
        PrintError("cannot capture " + _options.screenshot->string() + ": the level was not shown within " +
                   std::to_string(*_options.frames) + " frames");
        _status = GameApp::FailureStatus;
    }
    return true;
}

bool GameRun::ReadInput() {
    if (_recorder) _recorder->SetFrame(_frame + 1);
    if (!_gl) return true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
#if LONGSHOT_DEVELOPER_TOOLS
        if (_developer && _developer->HandleEvent(event)) continue;
#endif
        switch (_input->Handle(event)) {
            case engine::SdlInput::Action::Quit: return false;
            case engine::SdlInput::Action::ToggleFullscreen:
                if (_windowed) _gl->SetFullscreen(!_gl->IsFullscreen());
                ReadSizes();
                break;
            case engine::SdlInput::Action::Resized: ReadSizes(); break;
            case engine::SdlInput::Action::Hidden: SetHidden(true); break;
            case engine::SdlInput::Action::Shown: SetHidden(false); break;
            case engine::SdlInput::Action::FocusLost: SetFocused(false); break;
            case engine::SdlInput::Action::FocusGained: SetFocused(true); break;
            case engine::SdlInput::Action::None: break;
        }
    }
    return true;
}

double GameRun::AdvanceClock() {
    // Measured in a window (unless fixed on the command line), fixed headless.
    _frameStart = Clock::now();
    const double measured = std::chrono::duration<double>(_frameStart - _lastFrame).count();
    _lastFrame = _frameStart;
    const double fixedSeconds = _options.fixedDt.value_or(GameApp::HeadlessFrameSeconds);
    const double windowSeconds = std::clamp(measured, 0.0, GameApp::MaxFrameSeconds);
    const double frameSeconds = _windowed && !_options.fixedDt ? windowSeconds : fixedSeconds;
    _mapper->Update(static_cast<float>(_windowed ? windowSeconds : frameSeconds));
    return frameSeconds;
}

bool GameRun::DriveInput(double frameSeconds) {
    engine::World& world = *_world;
    // Fixed frames: a load lasts the same frames on any machine.
    if (!_windowed) world.GetModule<engine::SceneManager>().WaitUntilPrepared();
    if (_player) {
        if (_scriptBoundsRun && _player->Finished()) return false;
        if (std::string error = _player->BeforeStep(_frame + 1, world.GetClock().Time()); !error.empty()) {
            PrintError("--script " + _options.script->string() + ": " + error);
            _status = GameApp::FailureStatus;
            return false;
        }
    }
    if (_bot) _bot->BeforeStep(frameSeconds * world.GetClock().TimeScale());
    return true;
}

void GameRun::StepWorld(double frameSeconds) {
    engine::World& world = *_world;
    const int gameBuildIndex = game::LoaderManager::GameSceneBuildIndex;
    // A frame counts as the game scene's when the scene was already active as it began (a
    // scene switched to at the end of a frame has not run yet).
    const bool gameFrame = world.HasActiveScene() && world.ActiveScene().BuildIndex() == gameBuildIndex;
    if (_trace) _trace->BeginFrame(_frame + 1);
#if LONGSHOT_DEVELOPER_TOOLS
    if (_developer) _developer->BeforeStep();
#endif
    world.Step(static_cast<float>(frameSeconds));
    ++_frame;
#if LONGSHOT_DEVELOPER_TOOLS
    if (_developer) _developer->AfterStep();
#endif
    if (_trace) _trace->EndFrame();
    CheckOutputs();
    _gameSeconds += frameSeconds;
    if (world.HasActiveScene() && world.ActiveScene().BuildIndex() == gameBuildIndex) _reachedGame = true;
    if (world.HasActiveScene() && world.ActiveScene().Serial() != _shownScene) {
        _shownScene = world.ActiveScene().Serial();
        engine::Log::Info("scene: " + world.ActiveScene().Name());
        KeyboardControls::Ensure(world);
    }
    if (gameFrame && world.HasActiveScene() && world.ActiveScene().BuildIndex() == gameBuildIndex) ++_framesInGame;
    if (!_inViewSince && LevelInView()) {
        _inViewSince = Clock::now();
        _inViewFrame = _frame;
    }
    BackKey::Handle(world);
}

bool GameRun::WatchAfterStep(double) {
    if (!WatchFailedLoads()) return false;
    if (_bot && _bot->Finished()) {
        _bot->PrintSummary();
        return false;
    }
    return WatchLevelEnd() && WatchScreenshot();
}

bool GameRun::WatchFailedLoads() {
    const std::vector<std::string>& failed = _world->GetModule<engine::SceneManager>().FailedLoads();
    if (_startFailed || failed.empty()) return true;
    // A scene that cannot load leaves nothing to wait for: say why and end (a window keeps the
    // message on screen, in place of the loading screen, until it is closed).
    _startFailed = true;
    const std::string why = StartFailure::Describe(failed, _options.developer);
    PrintError(std::string(_reachedGame ? "cannot go on: " : "cannot start the game: ") + why);
    _status = GameApp::FailureStatus;
    if (!_windowed) return false;
    StartFailure::Show(*_world, why);
    _bot.reset();
    _player.reset();
    return true;
}

bool GameRun::WatchLevelEnd() {
    if (!_options.untilLevelEnd && !_options.expectVictory) return true;
    const game::UINavigation* navigation = game::UINavigation::Current();
    if (navigation == nullptr || (!navigation->IsVictoryShown() && !navigation->IsDefeatShown())) return true;
    _levelEnded = true;
    _levelWon = navigation->IsVictoryShown();
    engine::Log::Info(std::string("level ended: ") + (_levelWon ? "victory" : "defeat"));
    return !_options.untilLevelEnd;
}

bool GameRun::WatchScreenshot() {
    if (!_options.screenshot) return true;
    if (LevelShown(*_world, game::LoaderManager::GameSceneBuildIndex, _framesInGame)) {
        const fs::path& file = *_options.screenshot;
        if (std::string error = CaptureTo(*_world, file); !error.empty()) {
            PrintError(error);
            _status = GameApp::FailureStatus;
        } else {
            engine::Log::Info("screenshot: " + file.string());
            Trace::Captured(file.string(), engine::Screen::Width(), engine::Screen::Height());
        }
        return false;
    }
    if (_gameSeconds > GameApp::ScreenshotTimeoutSeconds) {
        PrintError("cannot capture " + _options.screenshot->string() + ": the level was not shown within " +
                   std::to_string(static_cast<int>(GameApp::ScreenshotTimeoutSeconds)) + " seconds");
        _status = GameApp::FailureStatus;
        return false;
    }
    return true;
}

bool GameRun::LevelInView() const {
    return _world && LevelShown(*_world, game::LoaderManager::GameSceneBuildIndex, _framesInGame);
}

std::optional<engine::Vector2> GameRun::ScreenPointOf(const std::string& path) const {
    if (!_world) return std::nullopt;
    engine::SceneObject* object = _world->HasActiveScene() ? _world->ActiveScene().Find(path) : nullptr;
    if (object == nullptr) object = _world->PersistentScene().Find(path);
    if (object == nullptr) return std::nullopt;
    const engine::PixelRect rect = engine::UiRect::ScreenRectOf(*object);
    return (rect.min + rect.max) * 0.5f;
}

void GameRun::Pace() {
    if (!_windowed || _options.unpaced) return;
    // Without vsync (or with a driver that ignores it) frames are held to 60 a second.
    const auto target = _frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    if (!_vsync || Clock::now() - _frameStart < std::chrono::milliseconds(4)) std::this_thread::sleep_until(target);
}

void GameRun::SetHidden(bool hidden) {
    if (!_world || hidden == game::GamePause::IsHeld(*_world, game::EPauseReason::Hidden)) return;
    game::GamePause& pause = game::GamePause::Of(*_world);
    if (hidden) {
        // In play the player comes back to the pause window, not to a game already running.
        PauseControls::PauseForAbsence(*_world);
        pause.Hold(game::EPauseReason::Hidden);
        engine::Log::Info("paused while hidden");
    } else {
        pause.Release(game::EPauseReason::Hidden);
        engine::Log::Info(pause.Paused() ? "shown; the game stays paused" : "resumed");
    }
    if (_mapper) _mapper->ReleaseAll();  // a finger down as the page went away never comes up
    // The frame after a return must not count the time away.
    _lastFrame = Clock::now();
}

void GameRun::SetFocused(bool focused) {
    if (!_world) return;
    if (!focused) {
        PauseControls::PauseForAbsence(*_world);
        // Nothing stays stuck down; paused, what is lifted fires nothing.
        if (_mapper) _mapper->ReleaseAll();
    }
}

// --- Stop -------------------------------------------------------------------------------------

int GameRun::Stop() {
    if (_stopped) return _status;
    _stopped = true;
    std::string rate;
    if (_inViewSince) {
        // Measured from the level's first frame in view: the loading screen is not the game.
        const double seconds = std::chrono::duration<double>(Clock::now() - *_inViewSince).count();
        const int frames = _frame - _inViewFrame;
        char text[128];
        std::snprintf(text, sizeof text, " (%d with the level in view in %.2f s of real time: %.1f a second)", frames,
                      seconds, seconds > 0.0 ? frames / seconds : 0.0);
        rate = text;
    }
    engine::Log::Info("ran " + std::to_string(_frame) + " frames" + rate);
    if (_options.expectVictory && _status == 0 && !_levelWon) {
        PrintError(_levelEnded ? "--expect-victory: the level was lost"
                               : "--expect-victory: the run ended before the level was won or lost");
        _status = GameApp::FailureStatus;
    }
#if LONGSHOT_DEVELOPER_TOOLS
    if (_trace) _trace->SetLineListener({});
    _developer.reset();
#endif
    _world->UnloadAllScenes();
    engine::AtomicWriteQueue::SetEnabled(false);  // what is saved is on the disk before the run ends
    _trace.reset();
    _recorder.reset();
    for (std::optional<OutputFile>* out : {&_traceFile, &_recordFile}) {
        if (!*out) continue;
        if (const std::string failure = (*out)->Finish(); !failure.empty()) PrintError(failure);
        if ((*out)->Failed()) _status = GameApp::FailureStatus;
    }
    if (Interrupt::Requested()) {
        PrintError(std::string("stopped by ") + Interrupt::SignalName() + "; progress is saved as it goes");
        _status = GameApp::FailureStatus;
    }
    Interrupt::Uninstall();
    return _status;
}

}  // namespace app
