#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/render/RenderScale.h"

namespace app {

/// What the player (or a script) asked for on the command line.
struct Options {
    bool help = false;                                ///< --help: print the usage and stop
    bool version = false;                             ///< --version: print the version and stop
    std::optional<std::filesystem::path> dataDir;     ///< --data-dir DIR: where progress and captures live
    std::optional<std::filesystem::path> contentDir;  ///< --content DIR: the content folder
    int windowWidth = 1280;                           ///< --window WxH: window size, pixels
    int windowHeight = 720;
    bool fullscreen = false;                          ///< --fullscreen: fill the desktop
    bool headless = false;                            ///< --headless: no window, no sound
    std::optional<std::uint64_t> seed;                ///< --seed N: the random source's seed
    bool developer = false;                           ///< --developer: developer aids on
    bool developerOverlay = false;                    ///< --developer-overlay: --developer, the overlay shown from the start
    std::optional<std::filesystem::path> screenshot;  ///< --screenshot FILE: capture the level, then exit
    std::optional<int> frames;                        ///< --frames N: run N frames, then exit
    std::optional<double> fixedDt;                    ///< --fixed-dt S: every frame lasts S seconds
    std::optional<int> autoplay;                      ///< --autoplay N: the bot plays N levels
    std::optional<std::filesystem::path> trace;       ///< --trace FILE: the game's events as JSON lines
    bool traceRealTime = true;                        ///< off with --trace-no-real-time
    std::optional<std::filesystem::path> script;      ///< --script FILE: play a timed input script
    std::optional<std::filesystem::path> record;      ///< --record FILE: write the player's input as a script
    bool untilLevelEnd = false;                       ///< --until-level-end: stop once a level is won or lost
    bool expectVictory = false;                       ///< --expect-victory: exit 1 unless the level was won
    bool unpaced = false;                             ///< --unpaced: a window draws as fast as it can
    bool streamOutputs = false;                       ///< --stream-outputs: --trace and --record may name a FIFO or a terminal
    bool killCam = false;                             ///< --kill-cam: the kill cam plays (headless runs leave it out otherwise)
    /// --render-scale S|auto: how finely the 3D view is drawn (the interface is always sharp);
    /// unset: automatic in a window, 1 headless (so that captures do not depend on the machine)
    std::optional<engine::RenderScale> renderScale;
};

/// A command line that cannot be run: the one line naming what is wrong.
struct UsageError {
    std::string message;  ///< e.g. "longshot: --window: '12' is not WIDTHxHEIGHT (for example 1280x720)"
};

/// Reads the command line. Options take their value as the next argument or after '='
/// (--seed 7, --seed=7). Values are checked here, so a run that starts has sane ones:
/// sizes 160x120 to 16384x16384, a seed of 0 to 2^64-1, 1 or more frames, a frame time
/// above 0 and at most 1 second, a content folder that exists, a data directory that is not
/// a file, a screenshot path in a folder that exists.
class CommandLine {
public:
    /// Exit status of a command line that cannot be run.
    static constexpr int UsageStatus = 2;
    /// Smallest and largest window sides, pixels.
    static constexpr int MinWidth = 160;
    static constexpr int MinHeight = 120;
    static constexpr int MaxSide = 16384;

    /// The options, or the reason they cannot be run. `arguments` excludes the program name.
    static std::variant<Options, UsageError> Parse(std::span<const std::string_view> arguments);
    /// The same from main()'s arguments.
    static std::variant<Options, UsageError> Parse(int argc, const char* const* argv);

    /// The usage text, ending in a newline.
    static std::string Usage();
    /// "longshot <version>", ending in a newline.
    static std::string VersionText();
    /// What a program's main() does first: parses its arguments, answers --help and --version
    /// and reports a bad command line (with the usage). Returns the options of a run to start,
    /// or nothing with the exit status in `status`.
    static std::optional<Options> ForProgram(int argc, const char* const* argv, int& status);
};

}  // namespace app
