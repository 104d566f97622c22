#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/scene/ContentWarmUp.h"

namespace engine {
class ContentLibrary;
class Template;
class World;
}  // namespace engine

namespace app {

/// What the shipped content is made of, by the paths the app loads at start-up.
struct BuildSettings {
    /// The build list file; when the content has none, `scenes` is the build list.
    std::string buildList = "build.json";
    /// The build list without a file: the loading scene (index 0) and the game scene holding
    /// every level (index 1), names and files under the content folder.
    std::vector<std::pair<std::string, std::string>> scenes{{"Loading", "scenes/loading.json"},
                                                            {"Game", "scenes/game.json"}};
    /// The template the application-wide context is built from.
    std::string projectTemplate = "templates/project.json";
    /// The physics layer table.
    std::string layers = "layers.json";
};

/// The content a running world holds on to: the library its scenes are read from and the
/// template of its application-wide context. Keep it as long as the world.
struct GameContent {
    std::shared_ptr<engine::ContentLibrary> library;    ///< the content folder's files
    std::shared_ptr<engine::Template> projectTemplate;  ///< the application-wide context
    /// Reads the game scene's shared files beside the start-up (see GameApp::Start).
    std::shared_ptr<engine::ContentWarmUp> warmUp;
};

/// The game on the desktop: from the parsed command line to the exit status. Run starts a
/// GameRun (app/GameRun.h: the world, the platform services, the loading scene) and drives
/// its frames from a loop until the player quits, the asked-for number of frames has run or
/// the asked-for screenshot is written; the web build drives the same GameRun from the
/// browser's frame callback instead.
class GameApp {
public:
    /// Exit status of a run that failed (content that does not load, a capture that cannot
    /// be written...).
    static constexpr int FailureStatus = 1;
    /// Frame time of headless runs unless --fixed-dt says otherwise, seconds.
    static constexpr double HeadlessFrameSeconds = 1.0 / 60.0;
    /// Longest frame a window run feeds the world, seconds: after a stall (a dragged window,
    /// a debugger) the game resumes instead of jumping ahead.
    static constexpr double MaxFrameSeconds = 0.1;
    /// Game time a --screenshot run waits for the level to be shown, seconds.
    static constexpr double ScreenshotTimeoutSeconds = 60.0;

    /// Runs the game to its end; returns the process's exit status. `executable` is the program's
    /// path (to find the content folder).
    static int Run(const Options& options, const std::filesystem::path& executable,
                   const BuildSettings& settings = {});

    /// Starts the game in `world` from the content folder `contentDir`: registers the
    /// engine's and the game's types, reads the layer table, the build list and the
    /// application-wide template, adds the screenshot key and loads the scene of build index
    /// 0. Throws what the content throws (a ContentError naming the file, say).
    static GameContent Start(engine::World& world, const std::filesystem::path& contentDir,
                             const BuildSettings& settings = {});
};

}  // namespace app
