/*
 * Turns the program's arguments into an Options, or into a one-line UsageError naming the first
 * thing wrong. Parse walks the arguments in order, looks each name up in the Flags table to learn
 * whether it takes a value, and hands the pair to Apply, which checks the value and stores it.
 * ForProgram wraps this for main(): it prints the error, the usage or the version and sets the
 * exit status. Some checks ask the file system, so the result also depends on the files and
 * folders present at that moment.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/core/Numbers.h"
#include "engine/core/SafeText.h"

#ifndef LONGSHOT_VERSION
// Used when the build defines no version. It has to be a string literal, because VersionText joins
// it to its neighbours by literal concatenation.
#define LONGSHOT_VERSION "0.0.0"
#endif

namespace app {

namespace {

constexpr std::string_view Program = "longshot";

// Gives, for example, "longshot: --content: needs a folder", without a newline; ForProgram adds
// that when it prints.
UsageError Bad(std::string_view flag, std::string_view why) {
    return UsageError{std::string(Program) + ": " + std::string(flag) + ": " + std::string(why)};
}

/// A value quoted for a message: cut short, with what cannot be printed escaped.
std::string Quoted(std::string_view value) { return engine::SafeText::Quote(value); }

// Succeeds only when the number uses up the whole text: "12px" stops at "p" and fails, and so does
// a number too large for T. A failed call may already have put 12 in `out`, so callers parse into
// a local and store it after the check.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseSeconds(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::Numbers::ParseDouble(text.data(), end, out);
    // A NaN would slip through a range check written as "refuse if below or above", since its
    // comparisons are false; refusing it here, with infinity, keeps the caller's limits sound.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

enum class Kind { Switch, Value };

struct Flag {
    std::string_view name;
    Kind kind;
};

// Parse accepts these names only, spelled in full. A new option needs an entry here, a branch in
// Apply and a line in Usage; nothing ties the three together.
constexpr Flag Flags[] = {
    {"--help", Kind::Switch},       {"--version", Kind::Switch},   {"--data-dir", Kind::Value},
    {"--content", Kind::Value},     {"--window", Kind::Value},     {"--fullscreen", Kind::Switch},
    {"--headless", Kind::Switch},   {"--seed", Kind::Value},       {"--developer", Kind::Switch},
    {"--screenshot", Kind::Value},  {"--frames", Kind::Value},     {"--fixed-dt", Kind::Value},
    {"--autoplay", Kind::Value},    {"--trace", Kind::Value},      {"--trace-no-real-time", Kind::Switch},
    {"--script", Kind::Value},      {"--record", Kind::Value},     {"--until-level-end", Kind::Switch},
    {"--expect-victory", Kind::Switch}, {"--unpaced", Kind::Switch},      {"--render-scale", Kind::Value},
    {"--stream-outputs", Kind::Switch}, {"--developer-overlay", Kind::Switch}, {"--kill-cam", Kind::Switch},
};

/// A file to write: a name whose folder exists.
std::optional<UsageError> OutputFile(std::string_view flag, std::string_view value, std::optional<std::filesystem::path>& out) {
    namespace fs = std::filesystem;
    if (value.empty()) return Bad(flag, "needs a file name");
    const fs::path file(value);
    // The overloads taking an error code do not throw: a path that cannot be examined simply
    // counts as not being a folder.
    std::error_code error;
    // A trailing slash leaves the file name empty, so "shots/" is refused even when no such folder
    // exists.
    if (file.filename().empty() || fs::is_directory(file, error)) return Bad(flag, Quoted(value) + " is a folder, not a file");
    // A bare "a.png" has an empty parent path, which would fail the folder test, so the current
    // folder is tested instead.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, error)) return Bad(flag, "the folder of " + Quoted(value) + " does not exist");
    out = file;
    return std::nullopt;
}

// Checks one value and stores it in `o`; returns nothing on success. A switch arrives with an
// empty value, which its branch ignores. The chain has no final else, so a name listed in Flags
// but not handled here would be accepted without effect.
std::optional<UsageError> Apply(std::string_view flag, std::string_view value, Options& o) {
    namespace fs = std::filesystem;
    if (flag == "--help") o.help = true;
    else if (flag == "--version") o.version = true;
    else if (flag == "--fullscreen") o.fullscreen = true;
    else if (flag == "--headless") o.headless = true;
    else if (flag == "--developer") o.developer = true;
    else if (flag == "--developer-overlay") o.developer = o.developerOverlay = true;
    else if (flag == "--trace-no-real-time") o.traceRealTime = false;
    else if (flag == "--until-level-end") o.untilLevelEnd = true;
    else if (flag == "--unpaced") o.unpaced = true;
    else if (flag == "--expect-victory") o.expectVictory = true;
    else if (flag == "--stream-outputs") o.streamOutputs = true;
    else if (flag == "--kill-cam") o.killCam = true;
    else if (flag == "--trace") return OutputFile(flag, value, o.trace);
    else if (flag == "--record") return OutputFile(flag, value, o.record);
    else if (flag == "--script") {
        if (value.empty()) return Bad(flag, "needs a file name");
        std::error_code error;
        if (!fs::is_regular_file(fs::path(value), error)) return Bad(flag, Quoted(value) + " is not a file");
        o.script = fs::path(value);
    }
    else if (flag == "--data-dir") {
        if (value.empty()) return Bad(flag, "needs a folder");
        std::error_code error;
        // Only an existing path that is not a folder is refused; one that does not exist yet
        // passes, unlike --content, which must already be there.
        if (fs::exists(fs::path(value), error) && !fs::is_directory(fs::path(value), error)) {
            return Bad(flag, Quoted(value) + " is a file, not a folder");
        }
        o.dataDir = fs::path(value);
    } else if (flag == "--content") {
        if (value.empty()) return Bad(flag, "needs a folder");
        std::error_code error;
        if (!fs::is_directory(fs::path(value), error)) return Bad(flag, Quoted(value) + " is not a folder");
        o.contentDir = fs::path(value);
    } else if (flag == "--window") {
        const std::size_t x = value.find_first_of("xX");
        int w = 0;
        int h = 0;
        // The split is at the first x, so in "1280x720x2" the height text is "720x2" and is
        // refused. With no x at all, the test ends before `x` is used as a position.
        if (x == std::string_view::npos || !ParseWhole(value.substr(0, x), w) || !ParseWhole(value.substr(x + 1), h)) {
            return Bad(flag, Quoted(value) + " is not WIDTHxHEIGHT (for example 1280x720)");
        }
        // Negative sizes parse as whole numbers and are caught here, as is "100x720", whose width
        // is below 160.
        if (w < CommandLine::MinWidth || h < CommandLine::MinHeight || w > CommandLine::MaxSide || h > CommandLine::MaxSide) {
            return Bad(flag, Quoted(value) + " is outside " + std::to_string(CommandLine::MinWidth) + "x" +
                                 std::to_string(CommandLine::MinHeight) + " to " + std::to_string(CommandLine::MaxSide) +
                                 "x" + std::to_string(CommandLine::MaxSide));
        }
        o.windowWidth = w;
        o.windowHeight = h;
    } else if (flag == "--seed") {
        std::uint64_t seed = 0;
        // Parsing into an unsigned type refuses "-1" instead of wrapping it, and
        // 18446744073709551616 fails as one too large.
        if (!ParseWhole(value, seed)) return Bad(flag, Quoted(value) + " is not a whole number from 0 to 18446744073709551615");
        o.seed = seed;
    } else if (flag == "--screenshot") {
        return OutputFile(flag, value, o.screenshot);
    } else if (flag == "--frames") {
        int frames = 0;
        if (!ParseWhole(value, frames) || frames < 1) return Bad(flag, Quoted(value) + " is not a whole number of 1 or more");
        o.frames = frames;
    } else if (flag == "--autoplay") {
        int levels = 0;
        if (!ParseWhole(value, levels) || levels < 1) return Bad(flag, Quoted(value) + " is not a number of levels of 1 or more");
        o.autoplay = levels;
    } else if (flag == "--fixed-dt") {
        double seconds = 0.0;
        // Zero is refused but exactly 1 is allowed.
        if (!ParseSeconds(value, seconds) || seconds <= 0.0 || seconds > 1.0) {
            return Bad(flag, Quoted(value) + " is not a frame time in seconds above 0 and at most 1 (for example 0.016667)");
        }
        o.fixedDt = seconds;
    } else if (flag == "--render-scale") {
        const std::optional<engine::RenderScale> scale = engine::RenderScale::Parse(value);
        if (!scale) return Bad(flag, Quoted(value) + " is not 'auto' or a fraction from 0.25 to 1 (for example 0.75)");
        o.renderScale = *scale;
    }
    return std::nullopt;
}

}  // namespace

// Stops at the first error and drops what was read before it. A repeated option overwrites the
// earlier one: "--seed 1 --seed 2" leaves 2. --help does not cut the walk short, so a mistake
// after it is still reported.
std::variant<Options, UsageError> CommandLine::Parse(std::span<const std::string_view> arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=' only, so "--trace=a=b.txt" names the file "a=b.txt". An argument
        // without the two dashes is never split.
        if (const std::size_t eq = argument.find('='); argument.starts_with("--") && eq != std::string_view::npos) {
            name = argument.substr(0, eq);
            inlineValue = argument.substr(eq + 1);
        }
        const Flag* flag = nullptr;
        for (const Flag& f : Flags) {
            if (f.name == name) flag = &f;
        }
        if (flag == nullptr) {
            if (!argument.starts_with("-")) return UsageError{std::string(Program) + ": unexpected argument " + Quoted(argument)};
            return UsageError{std::string(Program) + ": unknown option " + Quoted(name)};
        }
        std::string_view value;
        // The optional tells an empty value from none at all: "--help=" is refused here, while
        // "--trace=" goes on to Apply with an empty value and is refused there.
        if (flag->kind == Kind::Switch) {
            if (inlineValue) return Bad(flag->name, "takes no value");
        } else if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= arguments.size()) return Bad(flag->name, "needs a value");
            // Takes the next argument whatever it looks like and steps past it, so "--seed -1"
            // reaches the seed check instead of being read as an option.
            value = arguments[++i];
        }
        if (auto error = Apply(flag->name, value, options)) return *error;
    }
    return options;
}

std::variant<Options, UsageError> CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments;
    // Starts at 1 to leave out the program's name. The views point into argv, and the vector lives
    // until the other Parse returns.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return Parse(std::span<const std::string_view>(arguments));
}

// The defaults and limits in this text are written by hand; a change to Options, CommandLine's
// limits or Apply has to be repeated here.
std::string CommandLine::Usage() {
    return "usage: longshot [options]\n"
           "\n"
           "  --help              show this text and exit\n"
           "  --version           show the version and exit\n"
           "  --data-dir DIR      keep progress, settings and captures in DIR\n"
           "                      (default $LONGSHOT_DATA_DIR, else $XDG_DATA_HOME/longshot,\n"
           "                      else ~/.local/share/longshot)\n"
           "  --content DIR       read the game's content from DIR (default: the content folder\n"
           "                      installed beside the program, or the source tree's)\n"
           "  --window WxH        window size in pixels (default 1280x720)\n"
           "  --fullscreen        fill the desktop (F11 switches while playing)\n"
           "  --headless          open no window and play no sound (for tests and bots)\n"
           "  --seed N            seed of the game's random numbers (default 0)\n"
           "  --developer         developer aids on: the overlay on F1, content that reloads as\n"
           "                      it is saved, N steps through the rifles\n"
           "  --developer-overlay --developer with the overlay shown from the start\n"
           "  --screenshot FILE   save the first frame of the level as a PNG and exit\n"
           "  --frames N          run N frames, then exit\n"
           "  --fixed-dt S        every frame lasts S seconds of game time\n"
           "                      (default: measured in a window, 1/60 headless)\n"
           "  --autoplay N        let the bot play N levels from the saved progress, print a\n"
           "                      line per level and a summary, and exit\n"
           "  --trace FILE        write the game's events to FILE as JSON lines\n"
           "  --trace-no-real-time  leave the real time out of the trace (for comparing runs)\n"
           "  --script FILE       play the timed input script FILE (see the README)\n"
           "  --record FILE       write the input of this session to FILE as a script\n"
           "  --stream-outputs    let --trace and --record write to a FIFO or a terminal\n"
           "  --kill-cam          play the kill cam whatever the setting (a headless run leaves\n"
           "                      it out unless given this)\n"
           "  --until-level-end   exit once the level is won or lost\n"
           "  --expect-victory    exit with status 1 unless the level ended in victory\n"
           "  --unpaced           in a window, draw each frame as soon as the last is done (no\n"
           "                      vsync, no 60 a second): to measure what a machine can draw\n"
           "  --render-scale S    draw the 3D view at S (0.25 to 1) of the screen's resolution,\n"
           "                      or 'auto' to hold 60 frames a second (the default in a window;\n"
           "                      headless runs draw at 1); the interface is always sharp\n";
}

// `status` is set on each path: 2 for a bad command line, 0 otherwise. An empty result with status
// 0 means that help or the version was printed and the program should end normally.
std::optional<Options> CommandLine::ForProgram(int argc, const char* const* argv, int& status) {
    auto parsed = Parse(argc, argv);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "%s\n\n%s", error->message.c_str(), Usage().c_str());
        status = UsageStatus;
        return std::nullopt;
    }
    Options& options = std::get<Options>(parsed);
    status = 0;
    if (options.help || options.version) {
        // Help wins when both were asked for. The chosen string is a temporary that lasts until
        // fputs returns.
        std::fputs((options.help ? Usage() : VersionText()).c_str(), stdout);
        return std::nullopt;
    }
    // `options` is a reference into `parsed`, so without the explicit move the return would copy
    // it.
    return std::move(options);
}

std::string CommandLine::VersionText() { return std::string(Program) + " " LONGSHOT_VERSION "\n"; }

}  // namespace app
