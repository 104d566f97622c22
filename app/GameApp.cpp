#include "app/GameApp.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <exception>
#include <memory>
#include <stdexcept>
#include <optional>
#include <variant>
#include <string_view>
#include <thread>

#include "app/Autoplay.h"
#include "app/BackKey.h"
#include "app/ContentLocator.h"
#include "app/InputScript.h"
#include "app/Trace.h"
#include "app/KeyboardControls.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Application.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/math/Random.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/AudioOutput.h"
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
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/SafeFile.h"
#include "engine/ui/Image.h"
#include "game/composition/GameTypes.h"
#include "game/progression/DeveloperOptions.h"
#include "game/progression/PPSerialization.h"
#include "game/scenes/LoaderManager.h"
#include "game/scenes/ReloadSceneManager.h"
#include "game/ui/UINavigation.h"
#include "game/util/Screenshot.h"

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

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

std::string_view ReachabilityName(engine::NetworkReachability reachability) {
    switch (reachability) {
        case engine::NetworkReachability::NotReachable: return "not reachable";
        case engine::NetworkReachability::ViaCarrierNetwork: return "via a carrier network";
        case engine::NetworkReachability::ViaLocalAreaNetwork: return "via a local network";
    }
    return "unknown";
}

/// True when something could show a window: an X or Wayland display, or a video driver the
/// user chose on purpose.
bool DisplayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

/// True for SDL's video drivers that draw without showing anything.
bool IsWindowless(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

void PrintError(const std::string& message) { std::fprintf(stderr, "longshot: %s\n", message.c_str()); }

/// The desktop's platform services, installed for the run and taken down (their files
/// flushed) before the process ends.
class PlatformServices {
public:
    explicit PlatformServices(bool haptics) {
        engine::Analytics::SetClient(std::make_shared<engine::JsonLinesAnalyticsClient>());
        engine::Social::SetSdk(std::make_shared<engine::DesktopSocialSdk>());
        game::PPSerialization::SetRemoteStore(std::make_shared<engine::OutboxRemoteStore>());
        if (haptics) engine::Haptics::SetBackend(std::make_shared<engine::ControllerRumbleHaptics>());
        engine::Log::Info(std::string("network: internet ") +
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
/// size to `file` as PNG.
int WriteCapture(engine::World& world, const fs::path& file) {
    try {
        engine::RenderTarget target(engine::Screen::Width(), engine::Screen::Height(), 24, 4);
        if (!world.GetModule<engine::RenderModule>().CaptureScreen(target)) throw std::runtime_error("nothing draws");
        const std::vector<std::uint8_t> png = engine::Png::Encode(target.Width(), target.Height(), target.Pixels());
        engine::SafeFile::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    } catch (const std::exception& error) {
        PrintError("cannot capture " + file.string() + ": " + error.what());
        return GameApp::FailureStatus;
    }
    engine::Log::Info("screenshot: " + file.string());
    return 0;
}

/// A script's `capture FILE`: an empty string when written, else what went wrong.
std::string ScriptCapture(engine::World& world, const fs::path& file) {
    try {
        engine::RenderTarget target(engine::Screen::Width(), engine::Screen::Height(), 24, 4);
        if (!world.GetModule<engine::RenderModule>().CaptureScreen(target)) return "cannot capture " + file.string() + ": nothing draws";
        const std::vector<std::uint8_t> png = engine::Png::Encode(target.Width(), target.Height(), target.Pixels());
        engine::SafeFile::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    } catch (const std::exception& error) {
        return "cannot capture " + file.string() + ": " + error.what();
    }
    engine::Log::Info("capture: " + file.string());
    return {};
}

}  // namespace

GameContent GameApp::Start(engine::World& world, const fs::path& contentDir, const BuildSettings& settings) {
    game::RegisterGameTypes();
    GameContent content;
    content.library = std::make_shared<engine::ContentLibrary>(contentDir);
    engine::EngineContent::LoadLayers(*content.library, settings.layers);
    std::vector<engine::BuildListEntry> buildList;
    std::error_code missing;
    if (fs::is_regular_file(contentDir / settings.buildList, missing)) {
        buildList = engine::EngineContent::LoadBuildList(*content.library, settings.buildList);
    } else {
        for (const auto& [name, file] : settings.scenes) buildList.push_back({name, file});
    }
    auto& scenes = world.GetModule<engine::SceneManager>();
    scenes.SetContent(content.library);
    scenes.SetBuildList(std::move(buildList));
    content.projectTemplate = content.library->Load<engine::Template>(settings.projectTemplate);
    world.GetModule<engine::Composition>().SetProjectTemplate(*content.projectTemplate);
    world.PersistentScene().CreateObject("Screenshot").AddComponent<game::Screenshot>();
    scenes.LoadSceneNow(0);
    return content;
}

int GameApp::Run(const Options& options, const fs::path& executable, const BuildSettings& settings) {
    engine::Application::ResetQuit();
    engine::Keyboard::Reset();
    g_interrupted.store(false);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    // --- The input script: read whole before anything runs --------------------------------
    std::optional<InputScript> script;
    if (options.script) {
        auto loaded = InputScript::Load(*options.script);
        if (auto* error = std::get_if<InputScript::ParseError>(&loaded)) {
            PrintError("--script " + options.script->string() + ": " + error->message);
            return CommandLine::UsageStatus;
        }
        script = std::move(std::get<InputScript>(loaded));
    }

    // --- Where things are ---------------------------------------------------------------
    fs::path contentDir;
    if (options.contentDir) {
        contentDir = fs::absolute(*options.contentDir);
    } else {
        std::vector<fs::path> tried;
        auto found = ContentLocator::Find(executable, &tried);
        if (!found) {
            std::string places;
            for (const fs::path& p : tried) places += "\n  " + p.string();
            PrintError(std::string("cannot find the content folder (a folder holding ") + ContentLocator::MarkerFile +
                       "); give one with --content DIR. Looked in:" + places);
            return FailureStatus;
        }
        contentDir = *found;
    }
    if (options.dataDir) engine::DataDirectory::SetOverride(fs::absolute(*options.dataDir));
    // A data directory that cannot be made or written costs the saving, not the game: one
    // warning says so, and every service goes on without writing.
    if (const std::optional<fs::path> data = engine::DataDirectory::Writable()) {
        engine::Log::Info("data directory: " + data->string());
    }
    engine::Log::Info("content: " + contentDir.string());

    engine::Random::Shared().Seed(options.seed.value_or(engine::Random::DefaultSeed));
    game::DeveloperOptions::SetEnabled(options.developer);

    // --- Output -------------------------------------------------------------------------
    // A window when one can be had; otherwise headless, drawing only for a capture.
    std::unique_ptr<engine::GlContext> gl;
    bool windowed = false;
    if (!options.headless && !DisplayAvailable()) {
        engine::Log::Info("display: no display available (DISPLAY and WAYLAND_DISPLAY are unset); running headless");
    } else if (!options.headless) {
        engine::GlContextOptions window;
        window.width = options.windowWidth;
        window.height = options.windowHeight;
        window.fullscreen = options.fullscreen;
        std::string why;
        gl = engine::GlContext::TryCreate(window, &why);
        if (gl && IsWindowless(gl->VideoDriver())) {
            why = "only the " + gl->VideoDriver() + " video driver started";
            gl.reset();
        }
        if (gl) {
            windowed = true;
        } else {
            engine::Log::Info("display: no window can be opened (" + why + "); running headless");
        }
    }
    const bool needsCapture = options.screenshot || (script && script->Captures());
    if (!windowed && needsCapture) {
        engine::GlContextOptions offscreen;
        offscreen.width = options.windowWidth;
        offscreen.height = options.windowHeight;
        offscreen.hidden = true;
        offscreen.vsync = false;
        std::string why;
        gl = engine::GlContext::TryCreate(offscreen, &why);
        if (!gl) {
            PrintError("cannot capture " + (options.screenshot ? options.screenshot->string() : std::string("for the script")) +
                       ": no off-screen OpenGL context (" + why + ")");
            return FailureStatus;
        }
    }
    engine::Screen::SetSize(options.windowWidth, options.windowHeight);
#ifdef LONGSHOT_PIN_GL_DRIVERS
    if (gl) testsupport::PinGlDrivers();
#endif
    if (gl) {
        const engine::Vector2Int drawable = gl->DrawableSize();
        engine::Screen::SetSize(drawable.x, drawable.y);
    }

    PlatformServices services(windowed);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> traceFile(nullptr, &std::fclose);
    if (options.trace) {
        traceFile.reset(std::fopen(options.trace->string().c_str(), "wb"));
        if (!traceFile) {
            PrintError("--trace: cannot write " + options.trace->string() + ": " + std::strerror(errno));
            return FailureStatus;
        }
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> recordFile(nullptr, &std::fclose);
    if (options.record) {
        recordFile.reset(std::fopen(options.record->string().c_str(), "wb"));
        if (!recordFile) {
            PrintError("--record: cannot write " + options.record->string() + ": " + std::strerror(errno));
            return FailureStatus;
        }
    }
    int status = 0;
    {
        GameContent content;  // outlives the world, whose composition refers to its template
        engine::World world;
        world.GetModule<engine::AudioSystem>().SetMixer(engine::AudioOutput::Open(windowed));
        std::shared_ptr<engine::GlRenderer> renderer;
        if (gl) {
            try {
                renderer = InstallRenderer(world, contentDir,
                                           options.renderScale.value_or(windowed ? engine::RenderScale::Automatic()
                                                                                 : engine::RenderScale::Fixed(1.0f)));
            } catch (const std::exception& error) {
                PrintError(std::string("cannot draw: ") + error.what());
                return FailureStatus;
            }
        }

        // --- Content and the first scene ----------------------------------------------------
        auto& scenes = world.GetModule<engine::SceneManager>();
        const int gameBuildIndex = game::LoaderManager::GameSceneBuildIndex;
        try {
            content = Start(world, contentDir, settings);
        } catch (const std::exception& error) {
            PrintError(std::string("cannot start the game: ") + error.what());
            return FailureStatus;
        }

        // --- Frames -------------------------------------------------------------------------
        engine::InputMapper mapper(world);
        engine::SdlInput input(mapper);
        const auto readSizes = [&] {
            if (!gl) return;
            int w = 0;
            int h = 0;
            SDL_GetWindowSize(gl->Window(), &w, &h);
            const engine::Vector2Int drawable = gl->DrawableSize();
            input.SetSizes({w, h}, drawable);
            engine::Screen::SetSize(drawable.x, drawable.y);
        };
        readSizes();
        std::unique_ptr<Trace> trace;
        if (traceFile) trace = std::make_unique<Trace>(world, traceFile.get(), options.traceRealTime);
        std::unique_ptr<ScriptRecorder> recorder;
        if (recordFile) recorder = std::make_unique<ScriptRecorder>(mapper, recordFile.get());
        std::unique_ptr<ScriptPlayer> player;
        if (script) player = std::make_unique<ScriptPlayer>(*script, world, mapper, gl ? &ScriptCapture : nullptr);
        // A headless script run without another bound ends the frame after its last line.
        const bool scriptBoundsRun = script && !windowed && !options.frames && !options.untilLevelEnd && !options.autoplay;
        std::unique_ptr<Autoplay> bot;
        if (options.autoplay) bot = std::make_unique<Autoplay>(world, mapper, *options.autoplay);
        const bool vsync = windowed && gl->SetVsync(true);
        if (windowed && !vsync) engine::Log::Info("display: no vsync; frames are paced to 60 a second");

        using Clock = std::chrono::steady_clock;
        const double fixedSeconds = options.fixedDt.value_or(HeadlessFrameSeconds);
        auto lastFrame = Clock::now();
        int frame = 0;
        int framesInGame = 0;
        double gameSeconds = 0.0;
        // The scene last announced, by serial: a new scene may take the memory of the old one.
        std::uint64_t shownScene = 0;
        bool quit = false;
        bool levelEnded = false;
        bool levelWon = false;
        while (!quit) {
            if (g_interrupted.load() || engine::Application::IsQuitRequested()) break;
            if (options.frames && frame >= *options.frames) {
                if (options.screenshot) {
                    PrintError("cannot capture " + options.screenshot->string() + ": the level was not shown within " +
                               std::to_string(*options.frames) + " frames");
                    status = FailureStatus;
                }
                break;
            }

            // Input.
            if (recorder) recorder->SetFrame(frame + 1);
            if (gl) {
                SDL_Event event;
                while (SDL_PollEvent(&event) != 0) {
                    switch (input.Handle(event)) {
                        case engine::SdlInput::Action::Quit: quit = true; break;
                        case engine::SdlInput::Action::ToggleFullscreen:
                            if (windowed) gl->SetFullscreen(!gl->IsFullscreen());
                            readSizes();
                            break;
                        case engine::SdlInput::Action::Resized: readSizes(); break;
                        case engine::SdlInput::Action::None: break;
                    }
                }
                if (quit) break;
            }

            // Time: measured in a window (unless fixed on the command line), fixed headless.
            const auto now = Clock::now();
            const double measured = std::chrono::duration<double>(now - lastFrame).count();
            lastFrame = now;
            double frameSeconds = fixedSeconds;
            if (windowed && !options.fixedDt) frameSeconds = std::clamp(measured, 0.0, MaxFrameSeconds);
            mapper.Update(static_cast<float>(windowed ? std::clamp(measured, 0.0, MaxFrameSeconds) : frameSeconds));

            if (!windowed) scenes.WaitUntilPrepared();  // fixed frames: a load lasts the same frames on any machine
            if (player) {
                if (scriptBoundsRun && player->Finished()) break;
                if (std::string error = player->BeforeStep(frame + 1, world.GetClock().Time()); !error.empty()) {
                    PrintError("--script " + options.script->string() + ": " + error);
                    status = FailureStatus;
                    break;
                }
            }
            if (bot) bot->BeforeStep(frameSeconds * world.GetClock().TimeScale());
            // A frame counts as the game scene's when the scene was already active as it began
            // (a scene switched to at the end of a frame has not run yet).
            const bool gameFrame = world.HasActiveScene() && world.ActiveScene().BuildIndex() == gameBuildIndex;
            if (trace) trace->BeginFrame(frame + 1);
            world.Step(static_cast<float>(frameSeconds));
            ++frame;
            if (trace) trace->EndFrame();
            gameSeconds += frameSeconds;
            if (world.HasActiveScene() && world.ActiveScene().Serial() != shownScene) {
                shownScene = world.ActiveScene().Serial();
                engine::Log::Info("scene: " + world.ActiveScene().Name());
                KeyboardControls::Ensure(world);
            }
            if (gameFrame && world.HasActiveScene() && world.ActiveScene().BuildIndex() == gameBuildIndex) ++framesInGame;
            BackKey::Handle(world);
            if (bot && bot->Finished()) {
                bot->PrintSummary();
                break;
            }
            if (options.untilLevelEnd || options.expectVictory) {
                const game::UINavigation* navigation = game::UINavigation::Current();
                if (navigation != nullptr && (navigation->IsVictoryShown() || navigation->IsDefeatShown())) {
                    levelEnded = true;
                    levelWon = navigation->IsVictoryShown();
                    engine::Log::Info(std::string("level ended: ") + (levelWon ? "victory" : "defeat"));
                    if (options.untilLevelEnd) break;
                }
            }

            if (options.screenshot) {
                if (LevelShown(world, gameBuildIndex, framesInGame)) {
                    status = WriteCapture(world, *options.screenshot);
                    break;
                }
                if (gameSeconds > ScreenshotTimeoutSeconds) {
                    PrintError("cannot capture " + options.screenshot->string() + ": the level was not shown within " +
                               std::to_string(static_cast<int>(ScreenshotTimeoutSeconds)) + " seconds");
                    status = FailureStatus;
                    break;
                }
            }

            if (windowed) {
                gl->SwapBuffers();
                // Without vsync (or with a driver that ignores it) frames are held to 60 a second.
                const auto target = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
                if (!vsync || Clock::now() - now < std::chrono::milliseconds(4)) std::this_thread::sleep_until(target);
            }
        }
        engine::Log::Info("ran " + std::to_string(frame) + " frames");
        if (options.expectVictory && status == 0 && !levelWon) {
            PrintError(levelEnded ? "--expect-victory: the level was lost"
                                  : "--expect-victory: the run ended before the level was won or lost");
            status = FailureStatus;
        }
        world.UnloadAllScenes();
        trace.reset();
        recorder.reset();
    }
    return status;
}

}  // namespace app
