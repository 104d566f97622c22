#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Keyboard.h"
#include "engine/math/Vector.h"

namespace engine {
class InputMapper;
struct RawInput;
class World;
}  // namespace engine

namespace app {

/// A timed input script, for `--script FILE`: what a player's fingers, mouse and keys do,
/// line by line, played through the InputMapper as a person's input is. The README gives the
/// format; in short, each line is an optional stamp (`@120` the 120th frame, `@2.5s` the
/// first frame starting at 2.5 s of game time or later) and a command:
///
///     down|move|up POINTER WHERE     POINTER: mouse, or finger N
///     drag POINTER WHERE to WHERE [over N]
///     key NAME down|up|press
///     release                        lifts every pointer and key
///     wait N | wait Ss               the next line runs N frames / S seconds later (a wait at
///                                    the end holds the run that long)
///     capture FILE                   writes what the player sees as PNG
///     capture-main                   the main camera's 1200 × 900 capture to "p.png"
///     look at PATH [over N]          drags the look area until PATH is under the crosshair
///
/// WHERE is `X Y` in screen pixels (origin bottom left, y up) or `at PATH`: the centre of
/// the screen rectangle of the widget PATH, or for an object of the 3D world the centre of
/// its bounds seen through the main camera (quoted when it holds spaces; `Name[2]` is the
/// second of the siblings called Name). A line without
/// a stamp runs in the frame of the line before it (after any waits). `#` starts a comment.
class InputScript {
public:
    // --- Limits: what one script may ask of a run ------------------------------------------
    /// Bytes of a script file read at most.
    static constexpr std::size_t MaxBytes = 64u << 20;
    /// Actions a script may expand to (a drag is its steps, a press its two halves): about
    /// 4.6 hours of a recording's moves at 60 a second.
    static constexpr std::size_t MaxActions = 1'000'000;
    /// Latest frame a script may reach through its frame stamps, frame waits and drags:
    /// 5 hours at 60 frames a second.
    static constexpr int MaxFrames = 1'080'000;
    /// Latest game time a script may reach through its time stamps and timed waits, seconds
    /// (5 hours).
    static constexpr double MaxSeconds = 18'000.0;
    /// Most steps a drag may take (`over N`): a minute at 60 frames a second.
    static constexpr int MaxDragFrames = 3'600;
    /// Largest screen coordinate a script may name, either way, pixels: ten times the
    /// largest window side the game opens.
    static constexpr double MaxCoordinate = 163'840.0;

    /// Where a pointer goes: a screen point, or the centre of a widget found by path.
    struct Where {
        bool widget = false;
        engine::Vector2 point{0.0f};
        std::string path;
    };
    enum class Op { Down, Move, Up, Key, Release, Capture, Nothing, CaptureMain, LookAt };
    /// One thing done, with when it becomes due.
    struct Action {
        int line = 0;  ///< 1-based line of the script it came from
        // When: an absolute frame or game time, and/or frames and seconds after the action before.
        std::optional<int> atFrame;
        std::optional<double> atSeconds;
        int afterFrames = 0;
        double afterSeconds = 0.0;

        Op op = Op::Move;
        bool mouse = true;           ///< the pointer: the mouse, else `finger`
        std::int64_t finger = 0;
        Where where;                 ///< pointer ops: the place (or the drag's start)
        std::optional<Where> to;     ///< a drag's step: the end, reached at `fraction` 1
        float fraction = 0.0f;
        engine::Key key = engine::Key::Space;
        bool keyDown = true;
        std::string file;            ///< capture
        int lookFrames = 0;          ///< look at: the most frames the look may take
    };

    /// A line that cannot be read: its number and why.
    struct ParseError {
        int line = 0;
        std::string message;  ///< e.g. "line 3: 'jump' is not a command (down, move, up, ...)"
    };

    /// Reads a script's text. A value outside the limits above is refused with the line and
    /// the bound.
    static std::variant<InputScript, ParseError> Parse(const std::string& text);
    /// Reads the script file; a file that cannot be read is a ParseError of line 0.
    static std::variant<InputScript, ParseError> Load(const std::filesystem::path& file);

    const std::vector<Action>& Actions() const { return _actions; }
    /// True when some line captures the screen (the run then needs a renderer).
    bool Captures() const;

private:
    std::vector<Action> _actions;
};

/// Plays an InputScript into an InputMapper, frame by frame.
class ScriptPlayer {
public:
    /// What to do with a `capture FILE` line: returns an error message, empty on success.
    using CaptureFunction = std::string (*)(engine::World& world, const std::filesystem::path& file);

    ScriptPlayer(const InputScript& script, engine::World& world, engine::InputMapper& input, CaptureFunction capture);

    /// Runs every line due before the step of frame `frame` (1 for the first), which starts
    /// at game time `gameSeconds`. Returns an error message (naming the line) when a line
    /// cannot be done, empty otherwise.
    std::string BeforeStep(int frame, double gameSeconds);
    /// True once every line has run.
    bool Finished() const { return _next >= _script.Actions().size() && !_looking; }

    /// Frames a `look at` may take unless `over N` says otherwise.
    static constexpr int DefaultLookFrames = 120;
    /// The finger a `look at` drags with (none of a script's own `finger N`).
    static constexpr std::int64_t LookFinger = 9200;
    /// How close to the middle of the screen, pixels, an object is under the crosshair.
    static constexpr float CrosshairPixels = 0.5f;

private:
    /// A look at an object, in progress over several frames.
    struct Looking {
        const InputScript::Action* action = nullptr;
        int frames = 0;
        bool down = false;
        engine::Vector2 position{0.0f};
        float degreesPerPixel = 0.1f;
        engine::Vector2 lastStep{0.0f};
        engine::Vector2 lastError{0.0f};
    };

    std::optional<engine::Vector2> Resolve(const InputScript::Where& where, std::string& error) const;
    std::string Run(const InputScript::Action& action);
    /// One frame of the look in progress: true once the object is under the crosshair.
    bool LookStep(std::string& error);
    /// The look's first frame off target: a finger down on the look area (false, with `error`,
    /// when there is none). Always false: the object is not under the crosshair yet.
    bool TakeHoldOfLookArea(const engine::Vector2& angles, std::string& error);
    /// A later frame: the finger moves by a step learnt from the last one, or lifts at the
    /// screen's edge to take hold again.
    void DragLookTowards(const engine::Vector2& angles);
    void LiftLookFinger();

    const InputScript& _script;
    engine::World& _world;
    engine::InputMapper& _input;
    CaptureFunction _capture;
    std::size_t _next = 0;
    std::optional<Looking> _looking;
    int _lastFrame = 0;
    double _lastSeconds = 0.0;
};

/// Writes what an InputMapper receives as a script (for `--record FILE`): each piece of
/// input is a line stamped with the frame it arrived before.
class ScriptRecorder {
public:
    /// Writes to `out` (kept open by the caller) and listens to `input` until destroyed.
    ScriptRecorder(engine::InputMapper& input, std::FILE* out);
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    /// The frame the input arriving from now on comes before (1 for the first).
    void SetFrame(int frame) { _frame = frame; }
    /// The line written for `input` in frame `frame`, without the newline.
    static std::string Line(int frame, const engine::RawInput& input);

private:
    engine::InputMapper& _input;
    std::FILE* _out;
    int _frame = 1;
};

}  // namespace app
