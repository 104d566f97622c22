/*
 * Turns the text of an input script into a flat list of timed actions, plays that list into an
 * InputMapper frame by frame, and writes received input back out as script lines. Parsing goes
 * line by line through one ParseState: waits pile up there until a line that adds actions takes
 * them as its delay, and a thrown Bad ends the parse. Playing keeps a cursor into the list, plus
 * the frame and time of the last action run, from which relative delays count; it expects
 * BeforeStep once per frame with rising frames and times. A look holds the cursor over several
 * frames before later lines go on. The player refers to the script, world and mapper without
 * owning them, so all three must outlive it.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/Aiming.h"
#include "app/MainCameraCapture.h"
#include "app/ScenePath.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Numbers.h"
#include "engine/core/SafeText.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/Camera.h"
#include "engine/core/Screen.h"
#include "game/gun/CameraRotate.h"
#include "engine/ui/UiRect.h"

namespace app {

namespace {

/// Frames a drag takes unless `over N` says otherwise.
constexpr int DefaultDragFrames = 10;

// Carries only the reason; Parse catches it and puts the line number in front. The readers below
// throw it, so they may only run inside Parse's try block.
struct Bad {
    std::string message;
};

/// The line's words; double quotes keep spaces inside one word.
std::vector<std::string> Words(const std::string& line, std::string& error) {
    // A quote opens a word only where a word would start: `"a b"` is one word, while `a"b c"`
    // splits into `a"b` and `c"`. A pair of quotes with nothing between them gives an empty word,
    // which the path readers refuse themselves.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // Counting the carriage return as a blank makes lines ending in CR LF read the same as
        // plain ones.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Only a `#` where a word would start begins a comment; `a#b` stays one word, and so does
        // a quoted `#`.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a quote is not closed";
                return {};
            }
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The number has to use up the whole word: for `12x` parsing stops at the `x`, short of the end,
// and the word is refused. A value too large for an int comes back as an error code rather than
// wrapping.
bool Whole(const std::string& text, int& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool Whole64(const std::string& text, std::int64_t& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool Number(const std::string& text, double& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = engine::Numbers::ParseDouble(text.data(), text.data() + text.size(), out);
    // The finite check matters to the callers' range tests: a NaN compares false with both bounds
    // and would slip through `< 0.0 || > Max`.
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

/// `text` quoted for a message: cut short, with what cannot be printed escaped.
std::string Q(const std::string& text) { return engine::SafeText::Quote(text); }

std::string Thousands(long long value) {
    std::string digits = std::to_string(value);
    // Works from the right so that earlier positions stay valid: 1080000 gets a comma at 4, then
    // at 1, giving 1,080,000. With a minus sign the loop stops at 1, so -163840 becomes -163,840
    // with no comma straight after the sign.
    for (int at = static_cast<int>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

/// A screen coordinate: a finite number of pixels within the scripts' bound.
bool Coordinate(const std::string& text, double& out) {
    return Number(text, out) && std::fabs(out) <= InputScript::MaxCoordinate;
}

/// What Coordinate refuses, as the end of a message.
std::string CoordinateBound() {
    return "(pixels, from -" + Thousands(static_cast<long long>(InputScript::MaxCoordinate)) + " to " +
           Thousands(static_cast<long long>(InputScript::MaxCoordinate)) + ")";
}

/// Keeps track of how far into the run a script reaches, refusing one that would outlast
/// the scripts' bounds.
struct Reach {
    // Stamps raise a counter to their value and waits add to it: `wait 10`, `@100`, `wait 5` gives
    // 10, 100, 105 frames. Frames and seconds are counted apart, each against its own bound.
    long long frames = 0;
    double seconds = 0.0;

    // No check here, because ReadStamp has already held the stamp to the same bound.
    void AtFrame(long long frame) { frames = std::max(frames, frame); }
    void AtSeconds(double at) { seconds = std::max(seconds, at); }
    void AddFrames(long long more) {
        // The counter is tested after each addition, so it stays near the bound and cannot
        // overflow however many waits a script has.
        frames += more;
        if (frames > InputScript::MaxFrames) {
            throw Bad{"the script reaches past frame " + Thousands(InputScript::MaxFrames) +
                      " (5 hours at 60 frames a second), the most a script may run"};
        }
    }
    void AddSeconds(double more) {
        seconds += more;
        if (seconds > InputScript::MaxSeconds) {
            throw Bad{"the script reaches past " + Thousands(static_cast<long long>(InputScript::MaxSeconds)) +
                      " s of game time (5 hours), the most a script may run"};
        }
    }
};

/// A frame count within 0..`most`, for a message's bound.
std::string FrameBound(int least, int most) {
    return "(" + std::to_string(least) + " to " + Thousands(most) + ")";
}

/// Reads words from a line, failing with a message naming what is missing or wrong.
class Reader {
public:
    explicit Reader(std::vector<std::string> words) : _words(std::move(words)) {}
    bool Done() const { return _at >= _words.size(); }
    // Needs a word to be left. ReadStamp may call it first because ParseLine returns early for a
    // line without words.
    const std::string& Peek() const { return _words[_at]; }
    // `what` finishes the sentence "missing ...", so callers pass a noun phrase telling the
    // script's writer what belongs there.
    std::string Take(const char* what) {
        if (Done()) throw Bad{std::string("missing ") + what};
        return _words[_at++];
    }
    void End() const {
        if (!Done()) throw Bad{"unexpected " + Q(_words[_at]) + " at the end"};
    }

private:
    std::vector<std::string> _words;
    std::size_t _at = 0;
};

// Sets only the pointer fields and leaves the timing and place alone, so plain pointer lines and
// drags can share it.
void ReadPointer(Reader& r, InputScript::Action& a) {
    const std::string pointer = r.Take("the pointer (mouse, or finger N)");
    if (pointer == "mouse") {
        a.mouse = true;
    } else if (pointer == "finger") {
        const std::string id = r.Take("the finger's number");
        if (!Whole64(id, a.finger) || a.finger < 0) throw Bad{Q(id) + " is not a finger number (0 or more)"};
        a.mouse = false;
    } else {
        throw Bad{Q(pointer) + " is not a pointer (mouse, or finger N)"};
    }
}

// The first word decides the form: `at` means a path, anything else has to be an x. A path is
// stored as text and looked up only when the action plays, so the widget need not exist while the
// script is read.
InputScript::Where ReadWhere(Reader& r) {
    InputScript::Where where;
    const std::string first = r.Take("where (X Y, or at PATH)");
    if (first == "at") {
        where.widget = true;
        where.path = r.Take("the widget's path");
        // `at ""` gives Take a word, though an empty one, so this has to be caught separately.
        if (where.path.empty()) throw Bad{"the widget's path is empty"};
        return where;
    }
    double x = 0.0;
    double y = 0.0;
    if (!Coordinate(first, x)) throw Bad{Q(first) + " is not a screen x " + CoordinateBound() + " or 'at'"};
    const std::string second = r.Take("the screen y");
    if (!Coordinate(second, y)) throw Bad{Q(second) + " is not a screen y " + CoordinateBound()};
    where.point = engine::Vector2(static_cast<float>(x), static_cast<float>(y));
    return where;
}

/// What the lines read so far leave for the next: the actions, the waits not yet taken up by a
/// line, the last stamps (which may not run backwards) and how far the script reaches.
struct ParseState {
    // Actions go straight into the caller's vector, which must outlive this state.
    explicit ParseState(std::vector<InputScript::Action>& into) : actions(into) {}
    std::vector<InputScript::Action>& actions;
    int pendingFrames = 0;
    double pendingSeconds = 0.0;
    // Frame and time stamps are each compared with the last of their own kind only, so `@100`
    // followed by `@1s` is accepted.
    std::optional<int> lastFrameStamp;
    std::optional<double> lastTimeStamp;
    Reach reach;
};

/// A game time from 0 to the scripts' bound, for a message.
std::string SecondsBound() { return "(0 to " + Thousands(static_cast<long long>(InputScript::MaxSeconds)) + " s)"; }

/// Throws when the script would hold more actions than a script may.
void CheckActionCount(std::size_t count) {
    // Exactly the maximum is still allowed.
    if (count > InputScript::MaxActions) {
        throw Bad{"the script holds more than " + Thousands(InputScript::MaxActions) + " actions, the most a script may hold"};
    }
}

/// The line's `@N` or `@Ss` stamp, if it starts with one: the action becomes due then, and the
/// waits before it are dropped.
void ReadStamp(Reader& r, InputScript::Action& a, ParseState& s) {
    if (!r.Peek().starts_with("@")) return;
    // For `@2.5s` this leaves `2.5s`; the trailing `s` selects game time and `2.5` is parsed. For
    // `@120` there is no `s`, and 120 is read as a frame.
    const std::string stamp = r.Take("the stamp").substr(1);
    if (stamp.ends_with("s")) {
        double seconds = 0.0;
        if (!Number(stamp.substr(0, stamp.size() - 1), seconds) || seconds < 0.0 || seconds > InputScript::MaxSeconds) {
            throw Bad{Q("@" + stamp) + " is not a game time " + SecondsBound() + " (for example @2.5s)"};
        }
        s.reach.AtSeconds(seconds);
        // An equal stamp passes, so several lines may share one frame or time.
        if (s.lastTimeStamp && seconds < *s.lastTimeStamp) throw Bad{Q("@" + stamp) + " is earlier than a line before it"};
        s.lastTimeStamp = seconds;
        a.atSeconds = seconds;
    } else {
        int frame = 0;
        if (!Whole(stamp, frame) || frame < 1 || frame > InputScript::MaxFrames) {
            throw Bad{Q("@" + stamp) + " is not a frame number of 1 or more " + FrameBound(1, InputScript::MaxFrames) +
                      " (for example @120) or a game time (@2.5s)"};
        }
        s.reach.AtFrame(frame);
        if (s.lastFrameStamp && frame < *s.lastFrameStamp) throw Bad{Q("@" + stamp) + " is earlier than a line before it"};
        s.lastFrameStamp = frame;
        a.atFrame = frame;
    }
    // An absolute stamp replaces the delay instead of adding to it: after `wait 30`, a line `@10
    // release` is not held back by those 30 frames.
    s.pendingFrames = 0;
    s.pendingSeconds = 0.0;
}

// --- The commands: each reads the rest of its line and adds its actions ----------------------

using Op = InputScript::Op;
using Action = InputScript::Action;

/// `wait N` or `wait Ss`: the next line runs that much later.
void ReadWait(Reader& r, Action& a, Op, ParseState& s) {
    // ReadStamp has already run for this line, so a stamp shows up as one of these two being set.
    if (a.atFrame || a.atSeconds) throw Bad{"a wait takes no stamp"};
    const std::string amount = r.Take("how long (N frames, or Ss)");
    r.End();
    if (amount.ends_with("s")) {
        double seconds = 0.0;
        if (!Number(amount.substr(0, amount.size() - 1), seconds) || seconds < 0.0 || seconds > InputScript::MaxSeconds) {
            throw Bad{Q(amount) + " is not a time to wait " + SecondsBound() + " (for example 0.5s)"};
        }
        s.reach.AddSeconds(seconds);
        // Waits on successive lines add up, `wait 10` and `wait 5` making 15 frames. Frames and
        // seconds are kept apart, and the next action needs both to have passed.
        s.pendingSeconds += seconds;
    } else {
        int frames = 0;
        if (!Whole(amount, frames) || frames < 0 || frames > InputScript::MaxFrames) {
            throw Bad{Q(amount) + " is not a number of frames (0 or more) " + FrameBound(0, InputScript::MaxFrames) +
                      " or a time (0.5s)"};
        }
        // Goes before the addition to the int below: the pending frames never exceed this counter,
        // so refusing the line here also keeps that sum from overflowing.
        s.reach.AddFrames(frames);
        s.pendingFrames += frames;
    }
}

/// `down|move|up POINTER WHERE`.
void ReadPointerLine(Reader& r, Action& a, Op op, ParseState& s) {
    // The operation comes from the command table, which lets one reader serve all three words.
    a.op = op;
    ReadPointer(r, a);
    a.where = ReadWhere(r);
    r.End();
    s.actions.push_back(a);
}

/// `drag POINTER WHERE to WHERE [over N]`: a press, N moves a frame apart, a lift.
void ReadDrag(Reader& r, Action& a, Op, ParseState& s) {
    // The action arrives holding the line's stamp and waits. Only the press keeps them; the moves
    // and the lift are timed from the action before them.
    ReadPointer(r, a);
    const InputScript::Where from = ReadWhere(r);
    const std::string to = r.Take("'to'");
    if (to != "to") throw Bad{"expected 'to' after the drag's start, not " + Q(to)};
    const InputScript::Where end = ReadWhere(r);
    int frames = DefaultDragFrames;
    if (!r.Done()) {
        const std::string over = r.Take("'over'");
        if (over != "over") throw Bad{"expected 'over N' after the drag's end, not " + Q(over)};
        const std::string n = r.Take("the drag's frames");
        if (!Whole(n, frames) || frames < 1 || frames > InputScript::MaxDragFrames) {
            throw Bad{Q(n) + " is not a number of frames of 1 or more " + FrameBound(1, InputScript::MaxDragFrames)};
        }
    }
    s.reach.AddFrames(frames);
    // Counts the press, the moves and the lift before any is added: `over 3` makes 5 actions.
    // Checking first refuses an oversized script before it grows.
    CheckActionCount(s.actions.size() + static_cast<std::size_t>(frames) + 2);
    r.End();
    a.op = Op::Down;
    a.where = from;
    s.actions.push_back(a);
    for (int i = 1; i <= frames; ++i) {
        // Each step starts as a copy of the press, so pointer and start point carry over, but its
        // timing has to be replaced or every step would wait for the line's own delay again.
        Action step = a;
        step.atFrame.reset();
        step.atSeconds.reset();
        step.afterFrames = 1;
        step.afterSeconds = 0.0;
        step.op = Op::Move;
        step.to = end;
        // With `over 4` the fractions are 0.25, 0.5, 0.75 and 1; the last is exactly 1, so the
        // drag ends on its end point.
        step.fraction = static_cast<float>(i) / static_cast<float>(frames);
        s.actions.push_back(step);
    }
    // Copied from the last move to inherit fraction 1, so it lifts at the end point. With no delay
    // it runs in the same frame as that move: a default drag pressed in frame 120 lifts in frame
    // 130.
    Action up = s.actions.back();
    up.afterFrames = 0;
    up.op = Op::Up;
    s.actions.push_back(up);
}

/// `key NAME down|up|press` (press: down, and up the next frame).
void ReadKey(Reader& r, Action& a, Op, ParseState& s) {
    const std::string name = r.Take("the key's name");
    const std::optional<engine::Key> key = engine::EnumFromName<engine::Key>(name);
    // `Count` may match as a name of the enum but stands for no key, so it is refused by hand.
    if (!key || *key == engine::Key::Count) throw Bad{Q(name) + " is not a key (" + engine::EnumNameList<engine::Key>() + ")"};
    const std::string how = r.Take("down, up or press");
    r.End();
    a.op = Op::Key;
    a.key = *key;
    if (how == "down" || how == "up") {
        a.keyDown = how == "down";
        s.actions.push_back(a);
    } else if (how == "press") {
        a.keyDown = true;
        s.actions.push_back(a);
        // The release is a second action one frame after the press actually runs, so an unstamped
        // line that follows counts from the release, not from the press.
        Action release = a;
        release.atFrame.reset();
        release.atSeconds.reset();
        release.afterFrames = 1;
        release.afterSeconds = 0.0;
        release.keyDown = false;
        s.actions.push_back(release);
        // Should this throw, both halves are already in the list; that does not matter, as Parse
        // then returns the error and drops the whole script.
        s.reach.AddFrames(1);
    } else {
        throw Bad{Q(how) + " is not down, up or press"};
    }
}

/// A command of one word and nothing after it (`release`, `capture-main`).
void ReadBare(Reader& r, Action& a, Op op, ParseState& s) {
    // The end is checked first, so `release now` is an error rather than a release with a word
    // ignored.
    r.End();
    a.op = op;
    s.actions.push_back(a);
}

/// `capture FILE`.
void ReadCapture(Reader& r, Action& a, Op, ParseState& s) {
    a.file = r.Take("the file to capture to");
    r.End();
    a.op = Op::Capture;
    s.actions.push_back(a);
}

/// `look at PATH [over N]`.
void ReadLook(Reader& r, Action& a, Op, ParseState& s) {
    const std::string at = r.Take("'at'");
    if (at != "at") throw Bad{"expected 'look at PATH', not " + Q("look " + at)};
    // The path goes into the pointer place's field, but LookStep looks it up itself every frame
    // instead of going through Resolve.
    a.where.widget = true;
    a.where.path = r.Take("the path of what to look at");
    if (a.where.path.empty()) throw Bad{"the path to look at is empty"};
    a.lookFrames = ScriptPlayer::DefaultLookFrames;
    if (!r.Done()) {
        const std::string over = r.Take("'over'");
        if (over != "over") throw Bad{"expected 'over N' after the path, not " + Q(over)};
        const std::string n = r.Take("the look's frames");
        // This is a ceiling, not a length: the look ends as soon as the target is under the
        // crosshair, and its frames are not added to the script's reach.
        if (!Whole(n, a.lookFrames) || a.lookFrames < 1 || a.lookFrames > InputScript::MaxFrames) throw Bad{Q(n) + " is not a number of frames of 1 or more"};
    }
    r.End();
    a.op = Op::LookAt;
    s.actions.push_back(a);
}

/// One command of the script language: its word, the operation it passes on to its reader, and
/// whether it is a wait (which adds no action: the waits add up until the next line).
struct Command {
    const char* name;
    Op op;
    // All readers share this signature. Those that set a fixed operation leave the Op parameter
    // unnamed, as ReadDrag does, so the table's Op has no effect there.
    void (*read)(Reader&, Action&, Op, ParseState&);
    bool wait;
};

/// Every command, in the order the message for an unknown one lists them.
constexpr Command Commands[] = {
    {"down", Op::Down, ReadPointerLine, false},       {"move", Op::Move, ReadPointerLine, false},
    {"up", Op::Up, ReadPointerLine, false},           {"drag", Op::Down, ReadDrag, false},
    {"key", Op::Key, ReadKey, false},                 {"release", Op::Release, ReadBare, false},
    {"wait", Op::Nothing, ReadWait, true},            {"capture", Op::Capture, ReadCapture, false},
    {"capture-main", Op::CaptureMain, ReadBare, false}, {"look", Op::LookAt, ReadLook, false},
};

// Matches the exact word, case included. The reference points into the constant table and stays
// valid for the whole run.
const Command& FindCommand(const std::string& word) {
    for (const Command& command : Commands) {
        if (word == command.name) return command;
    }
    std::string names;
    for (const Command& command : Commands) names += (names.empty() ? "" : ", ") + std::string(command.name);
    throw Bad{Q(word) + " is not a command (" + names + ")"};
}

/// One line: its words, its stamp, its command; throws Bad for a line that cannot be read.
void ParseLine(const std::string& line, int number, ParseState& s) {
    std::string quoteError;
    std::vector<std::string> words = Words(line, quoteError);
    // Has to come before the empty test: Words returns no words for an unclosed quote too, and the
    // line would pass for a blank one.
    if (!quoteError.empty()) throw Bad{quoteError};
    // Blank and comment lines leave the pending waits in place for the next command.
    if (words.empty()) return;
    Reader r(std::move(words));
    Action a;
    a.line = number;
    // Must run before the waits are copied below, since a stamp clears them.
    ReadStamp(r, a, s);
    a.afterFrames = s.pendingFrames;
    a.afterSeconds = s.pendingSeconds;
    // A line holding nothing but a stamp fails here with "missing the command".
    const Command& command = FindCommand(r.Take("the command"));
    command.read(r, a, command.op, s);
    // Returning here keeps the amount the wait has just added; the lines below would clear it.
    if (command.wait) return;
    CheckActionCount(s.actions.size());
    s.pendingFrames = 0;
    s.pendingSeconds = 0.0;
}

}  // namespace

std::variant<InputScript, InputScript::ParseError> InputScript::Parse(const std::string& text) {
    InputScript script;
    ParseState state(script._actions);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        try {
            ParseLine(line, number, state);
        } catch (const Bad& bad) {
            return ParseError{number, "line " + std::to_string(number) + ": " + bad.message};
        }
    }
    // Without an action to carry it, a closing wait would be lost and Finished would turn true
    // straight after the last command.
    if (state.pendingFrames > 0 || state.pendingSeconds > 0.0) {
        // A wait at the end: the run lasts until it is over.
        Action end;
        end.line = number;
        end.op = Op::Nothing;
        end.afterFrames = state.pendingFrames;
        end.afterSeconds = state.pendingSeconds;
        script._actions.push_back(end);
    }
    return script;
}

std::variant<InputScript, InputScript::ParseError> InputScript::Load(const std::filesystem::path& file) {
    // Read up to the bound, whatever the file holds.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    // The file closes itself on every return from here on; a null handle is never passed to the
    // closer.
    if (!in) return ParseError{0, "cannot read " + file.string() + ": " + std::strerror(errno)};
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        text.append(buffer, n);
        // Tested inside the loop, so an endless source is given up after at most one buffer beyond
        // the bound.
        if (text.size() > MaxBytes) {
            return ParseError{0, file.string() + " is longer than " + std::to_string(MaxBytes >> 20) +
                                     " MB, the most a script may be"};
        }
        // A short read means either the end of the file or a failure; the check after the loop
        // tells them apart.
        if (n < sizeof buffer) break;
    }
    if (std::ferror(in.get()) != 0) return ParseError{0, "cannot read " + file.string() + ": " + std::strerror(errno)};
    return Parse(text);
}

bool InputScript::Captures() const {
    for (const Action& a : _actions) {
        if (a.op == Op::Capture || a.op == Op::CaptureMain) return true;
    }
    return false;
}

// --- Playing ---------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(const InputScript& script, engine::World& world, engine::InputMapper& input, CaptureFunction capture)
    : _script(script), _world(world), _input(input), _capture(capture) {}

std::string ScriptPlayer::BeforeStep(int frame, double gameSeconds) {
    const auto& actions = _script.Actions();
    while (_looking || _next < actions.size()) {
        // Several actions can run in one call, as long as each is due. A look that has not
        // finished ends the call, which holds back all later lines.
        if (_looking) {
            // A look takes a frame at a time; the lines after it count from its end.
            std::string error;
            const bool done = LookStep(error);
            if (!error.empty()) return "line " + std::to_string(_looking->action->line) + ": " + error;
            if (!done) return {};
            _looking.reset();
            // Delays of the lines after a look count from the frame in which it ended, not from
            // the one in which it began.
            _lastFrame = frame;
            _lastSeconds = gameSeconds;
            continue;
        }
        // The slack of 1e-9 s absorbs rounding in a time added up frame by frame: `@2.5s` is still
        // due at 2.4999999999.
        const InputScript::Action& a = actions[_next];
        // Due once its stamp is reached and its wait after the line before has passed.
        const bool due = (!a.atFrame || frame >= *a.atFrame) && (!a.atSeconds || gameSeconds >= *a.atSeconds - 1e-9) &&
                         frame >= _lastFrame + a.afterFrames && gameSeconds >= _lastSeconds + a.afterSeconds - 1e-9;
        // Stops at the first action that is not due, so later ones never overtake it, even if
        // their own stamps have been reached.
        if (!due) break;
        ++_next;
        // Stores the frame in which the action really ran. If it ran late, everything timed
        // relative to it moves along, which keeps a drag's moves at one per frame.
        _lastFrame = frame;
        _lastSeconds = gameSeconds;
        if (a.op == InputScript::Op::LookAt) {
            // Keeps a pointer into the script's action list, so the list must not change during
            // play. The loop then takes the look's first step in this same frame.
            _looking = Looking{&a};
            continue;
        }
        if (std::string error = Run(a); !error.empty()) return "line " + std::to_string(a.line) + ": " + error;
    }
    return {};
}

std::optional<engine::Vector2> ScriptPlayer::Resolve(const InputScript::Where& where, std::string& error) const {
    // A fixed point cannot fail. A path is looked up on each call, so it follows a widget that
    // moves between actions.
    if (!where.widget) return where.point;
    const engine::SceneObject* object = ScenePath::Find(_world, where.path, error);
    if (object == nullptr) return std::nullopt;
    return ScenePath::ScreenPoint(*object, where.path, error);
}

bool ScriptPlayer::LookStep(std::string& error) {
    // The target is tested before the frame is counted, so the last drag still gets its result
    // checked. The exits that finish or give up the look lift the finger first, so it is not left
    // pressed.
    Looking& look = *_looking;
    const std::string& path = look.action->where.path;
    const engine::SceneObject* object = ScenePath::Find(_world, path, error);
    if (object == nullptr) {
        LiftLookFinger();
        return false;
    }
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        LiftLookFinger();
        error = "look at " + Q(path) + ": no camera shows the world";
        return false;
    }
    const engine::Vector3 point = ScenePath::WorldCentre(*object);
    const engine::Vector3 screen = camera->WorldToScreenPoint(point);
    const engine::Vector2 middle(static_cast<float>(engine::Screen::Width()) * 0.5f, static_cast<float>(engine::Screen::Height()) * 0.5f);
    const engine::Vector2 off = engine::Vector2(screen.x, screen.y) - middle;
    // A point behind the camera can also project to the middle of the screen, hence the test of z.
    // Comparing squares avoids a root: 0.3 pixels off both ways gives 0.18, within 0.25.
    if (screen.z > 0.0f && off.x * off.x + off.y * off.y <= CrosshairPixels * CrosshairPixels) {
        LiftLookFinger();
        return true;
    }
    const engine::Vector2 angles = Aiming::AngleErrors(*camera, point);
    // With `over 1` the first frame off target may act; in the second the count is 2, and the look
    // fails if the target is still off.
    if (++look.frames > look.action->lookFrames) {
        LiftLookFinger();
        char by[96];
        std::snprintf(by, sizeof by, "%.2f degrees across and %.2f degrees up", static_cast<double>(angles.x), static_cast<double>(angles.y));
        error = "look at " + Q(path) + ": not under the crosshair after " + std::to_string(look.action->lookFrames) +
                " frames, still off by " + by + " (out of the view's reach?)";
        return false;
    }
    // True on the first frame, and again after the finger was lifted at the screen's edge.
    if (!look.down) return TakeHoldOfLookArea(angles, error);
    DragLookTowards(angles);
    return false;
}

bool ScriptPlayer::TakeHoldOfLookArea(const engine::Vector2& angles, std::string& error) {
    Looking& look = *_looking;
    // The widest widget that turns the view is the look area, as the bot finds it.
    engine::SceneObject* area = nullptr;
    float widest = 0.0f;
    for (game::CameraRotate* rotate : _world.ActiveScene().FindAll<game::CameraRotate>()) {
        const engine::PixelRect rect = engine::UiRect::ScreenRectOf(rotate->Owner());
        const engine::Vector2 size = rect.max - rect.min;
        // Starting from 0 with a strict comparison skips widgets without area and keeps the first
        // of equally large ones.
        if (size.x * size.y > widest) {
            widest = size.x * size.y;
            area = &rotate->Owner();
        }
    }
    const std::optional<engine::Vector2> start = area != nullptr ? Aiming::FreePointOn(_world, *area) : std::nullopt;
    if (!start) {
        error = "look at " + Q(look.action->where.path) + ": no look area to drag";
        return false;
    }
    look.down = true;
    // Moves 12 pixels sideways, towards the side the target lies on, and records where the finger
    // will be after the press and first move.
    look.position = *start + engine::Vector2(angles.x >= 0.0f ? 12.0f : -12.0f, 0.0f);
    // The opening move is not recorded as a step, so the next frame's LearnGain does not take it
    // for one that turned the view.
    look.lastStep = engine::Vector2(0.0f);
    _input.FingerDown(LookFinger, *start);
    // The first move past the drag threshold only starts the drag.
    _input.FingerMove(LookFinger, look.position);
    return false;
}

void ScriptPlayer::DragLookTowards(const engine::Vector2& angles) {
    Looking& look = *_looking;
    // Compares the last step with how the error changed since, and must run before both are
    // overwritten below. The learnt gain then sizes the next step, and it is kept when the finger
    // is lifted and pressed again.
    Aiming::LearnGain(look.lastStep, look.lastError, angles, look.degreesPerPixel);
    float length = 0.0f;
    const engine::Vector2 step = Aiming::DragStep(angles, look.degreesPerPixel, 90.0f, length);
    const engine::Vector2 next = look.position + step;
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // Keeps 4 pixels clear of each edge: on a screen 1000 wide, an x of 997 is past 996 and the
    // finger lifts. The step is not made; the next LookStep finds no finger down and takes hold
    // afresh.
    if (next.x < 4.0f || next.y < 4.0f || next.x > width - 4.0f || next.y > height - 4.0f) {
        LiftLookFinger();  // the edge of the screen: lift and take hold again
        return;
    }
    look.position = next;
    look.lastStep = step;
    look.lastError = angles;
    _input.FingerMove(LookFinger, next);
}

void ScriptPlayer::LiftLookFinger() {
    // Does nothing when no finger is held, so any exit of a look may call it without checking.
    if (!_looking || !_looking->down) return;
    _looking->down = false;
    _input.FingerUp(LookFinger, _looking->position);
}

std::string ScriptPlayer::Run(const InputScript::Action& a) {
    switch (a.op) {
        case Op::Down:
        case Op::Move:
        case Op::Up: {
            std::string error;
            std::optional<engine::Vector2> at = Resolve(a.where, error);
            if (!at) return error;
            // Only a drag's moves and lift have an end. From (100, 200) to (300, 200) at fraction
            // 0.25 the pointer goes to (150, 200). Both ends are resolved again at every step, so
            // a drag between widgets follows them if they move.
            if (a.to) {
                const std::optional<engine::Vector2> end = Resolve(*a.to, error);
                if (!end) return error;
                *at = *at + (*end - *at) * a.fraction;
            }
            if (a.mouse) {
                if (a.op == Op::Down) _input.MouseDown(*at);
                else if (a.op == Op::Move) _input.MouseMove(*at);
                else _input.MouseUp(*at);
            } else {
                if (a.op == Op::Down) _input.FingerDown(a.finger, *at);
                else if (a.op == Op::Move) _input.FingerMove(a.finger, *at);
                else _input.FingerUp(a.finger, *at);
            }
            return {};
        }
        case Op::Key:
            if (a.keyDown) _input.KeyDown(a.key);
            else _input.KeyUp(a.key);
            return {};
        case Op::Release: _input.ReleaseAll(); return {};
        case Op::Nothing: return {};
        case Op::LookAt: return {};  // played over frames by BeforeStep
        case Op::CaptureMain:
            // The function is not called for this operation; its absence merely tells that the run
            // draws nothing.
            if (_capture == nullptr) return "cannot capture the main camera: nothing draws in this run";
            return MainCameraCapture::Capture(_world);
        case Op::Capture:
            if (_capture == nullptr) return "cannot capture " + a.file + ": nothing draws in this run";
            return _capture(_world, a.file);
    }
    return {};
}

// --- Recording -------------------------------------------------------------------------------

ScriptRecorder::ScriptRecorder(engine::InputMapper& input, std::FILE* out) : _input(input), _out(out) {
    // Starts with `#`, so Parse skips it when the recording is played.
    std::fputs("# input recorded by longshot --record; play it with --script\n", _out);
    // The listener holds a pointer to this recorder, so the object must stay where it is until its
    // destructor takes the listener off again.
    _input.SetListener([this](const engine::RawInput& raw) {
        // Uses the frame set at the moment the input arrives, so SetFrame has to be called before
        // that frame's input comes in.
        const std::string line = Line(_frame, raw);
        std::fwrite(line.data(), 1, line.size(), _out);
        std::fputc('\n', _out);
    });
}

ScriptRecorder::~ScriptRecorder() {
    // The listener goes first, so no input can reach a destroyed recorder. The mapper therefore
    // has to outlive it, and the file is flushed but left open for its owner.
    _input.SetListener(nullptr);
    std::fflush(_out);
}

std::string ScriptRecorder::Line(int frame, const engine::RawInput& input) {
    using Kind = engine::RawInput::Kind;
    // Nine significant digits give every float back exactly.
    char where[96];
    std::snprintf(where, sizeof where, "%.9g %.9g", static_cast<double>(input.position.x), static_cast<double>(input.position.y));
    // Every line gets an absolute stamp, so pauses need no `wait` lines, and input sharing a frame
    // repeats the same number, which ReadStamp accepts.
    const std::string stamp = "@" + std::to_string(frame) + " ";
    const std::string finger = "finger " + std::to_string(input.finger) + " ";
    switch (input.kind) {
        case Kind::MouseDown: return stamp + "down mouse " + where;
        case Kind::MouseMove: return stamp + "move mouse " + where;
        case Kind::MouseUp: return stamp + "up mouse " + where;
        case Kind::FingerDown: return stamp + "down " + finger + where;
        case Kind::FingerMove: return stamp + "move " + finger + where;
        case Kind::FingerUp: return stamp + "up " + finger + where;
        // Key events are written as separate `down` and `up` lines, never as `press`, which keeps
        // the time a key was held.
        case Kind::KeyDown: return stamp + "key " + engine::EnumName(input.key) + " down";
        case Kind::KeyUp: return stamp + "key " + engine::EnumName(input.key) + " up";
        case Kind::ReleaseAll: return stamp + "release";
    }
    return stamp + "release";
}

}  // namespace app
