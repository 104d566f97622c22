#include "app/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/EnumNames.h"
#include "engine/core/Numbers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/InputMapper.h"
#include "engine/ui/UiRect.h"

namespace app {

namespace {

/// Frames a drag takes unless `over N` says otherwise.
constexpr int DefaultDragFrames = 10;
/// Largest frame number or drag length a script may name.
constexpr int MaxFrames = 100'000'000;

struct Bad {
    std::string message;
};

/// The line's words; double quotes keep spaces inside one word.
std::vector<std::string> Words(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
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
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

/// Reads words from a line, failing with a message naming what is missing or wrong.
class Reader {
public:
    explicit Reader(std::vector<std::string> words) : _words(std::move(words)) {}
    bool Done() const { return _at >= _words.size(); }
    const std::string& Peek() const { return _words[_at]; }
    std::string Take(const char* what) {
        if (Done()) throw Bad{std::string("missing ") + what};
        return _words[_at++];
    }
    void End() const {
        if (!Done()) throw Bad{"unexpected '" + _words[_at] + "' at the end"};
    }

private:
    std::vector<std::string> _words;
    std::size_t _at = 0;
};

void ReadPointer(Reader& r, InputScript::Action& a) {
    const std::string pointer = r.Take("the pointer (mouse, or finger N)");
    if (pointer == "mouse") {
        a.mouse = true;
    } else if (pointer == "finger") {
        const std::string id = r.Take("the finger's number");
        if (!Whole64(id, a.finger) || a.finger < 0) throw Bad{"'" + id + "' is not a finger number (0 or more)"};
        a.mouse = false;
    } else {
        throw Bad{"'" + pointer + "' is not a pointer (mouse, or finger N)"};
    }
}

InputScript::Where ReadWhere(Reader& r) {
    InputScript::Where where;
    const std::string first = r.Take("where (X Y, or at PATH)");
    if (first == "at") {
        where.widget = true;
        where.path = r.Take("the widget's path");
        if (where.path.empty()) throw Bad{"the widget's path is empty"};
        return where;
    }
    double x = 0.0;
    double y = 0.0;
    if (!Number(first, x)) throw Bad{"'" + first + "' is not a screen x (pixels) or 'at'"};
    const std::string second = r.Take("the screen y");
    if (!Number(second, y)) throw Bad{"'" + second + "' is not a screen y (pixels)"};
    where.point = engine::Vector2(static_cast<float>(x), static_cast<float>(y));
    return where;
}

}  // namespace

std::variant<InputScript, InputScript::ParseError> InputScript::Parse(const std::string& text) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int pendingFrames = 0;
    double pendingSeconds = 0.0;
    std::optional<int> lastFrameStamp;
    std::optional<double> lastTimeStamp;
    while (std::getline(lines, line)) {
        ++number;
        try {
            std::string quoteError;
            std::vector<std::string> words = Words(line, quoteError);
            if (!quoteError.empty()) throw Bad{quoteError};
            if (words.empty()) continue;
            Reader r(std::move(words));
            Action a;
            a.line = number;
            if (r.Peek().starts_with("@")) {
                const std::string stamp = r.Take("the stamp").substr(1);
                if (stamp.ends_with("s")) {
                    double seconds = 0.0;
                    if (!Number(stamp.substr(0, stamp.size() - 1), seconds) || seconds < 0.0) {
                        throw Bad{"'@" + stamp + "' is not a game time (for example @2.5s)"};
                    }
                    if (lastTimeStamp && seconds < *lastTimeStamp) throw Bad{"'@" + stamp + "' is earlier than a line before it"};
                    lastTimeStamp = seconds;
                    a.atSeconds = seconds;
                } else {
                    int frame = 0;
                    if (!Whole(stamp, frame) || frame < 1 || frame > MaxFrames) {
                        throw Bad{"'@" + stamp + "' is not a frame number of 1 or more (for example @120) or a game time (@2.5s)"};
                    }
                    if (lastFrameStamp && frame < *lastFrameStamp) throw Bad{"'@" + stamp + "' is earlier than a line before it"};
                    lastFrameStamp = frame;
                    a.atFrame = frame;
                }
                pendingFrames = 0;
                pendingSeconds = 0.0;
            }
            a.afterFrames = pendingFrames;
            a.afterSeconds = pendingSeconds;
            const std::string command = r.Take("the command");
            if (command == "wait") {
                if (a.atFrame || a.atSeconds) throw Bad{"a wait takes no stamp"};
                const std::string amount = r.Take("how long (N frames, or Ss)");
                r.End();
                if (amount.ends_with("s")) {
                    double seconds = 0.0;
                    if (!Number(amount.substr(0, amount.size() - 1), seconds) || seconds < 0.0) {
                        throw Bad{"'" + amount + "' is not a time to wait (for example 0.5s)"};
                    }
                    pendingSeconds += seconds;
                } else {
                    int frames = 0;
                    if (!Whole(amount, frames) || frames < 0 || frames > MaxFrames) {
                        throw Bad{"'" + amount + "' is not a number of frames (0 or more) or a time (0.5s)"};
                    }
                    pendingFrames += frames;
                }
                continue;
            }
            if (command == "down" || command == "move" || command == "up") {
                a.op = command == "down" ? Op::Down : command == "move" ? Op::Move : Op::Up;
                ReadPointer(r, a);
                a.where = ReadWhere(r);
                r.End();
                script._actions.push_back(a);
            } else if (command == "drag") {
                ReadPointer(r, a);
                const Where from = ReadWhere(r);
                const std::string to = r.Take("'to'");
                if (to != "to") throw Bad{"expected 'to' after the drag's start, not '" + to + "'"};
                const Where end = ReadWhere(r);
                int frames = DefaultDragFrames;
                if (!r.Done()) {
                    const std::string over = r.Take("'over'");
                    if (over != "over") throw Bad{"expected 'over N' after the drag's end, not '" + over + "'"};
                    const std::string n = r.Take("the drag's frames");
                    if (!Whole(n, frames) || frames < 1 || frames > MaxFrames) throw Bad{"'" + n + "' is not a number of frames of 1 or more"};
                }
                r.End();
                a.op = Op::Down;
                a.where = from;
                script._actions.push_back(a);
                for (int i = 1; i <= frames; ++i) {
                    Action step = a;
                    step.atFrame.reset();
                    step.atSeconds.reset();
                    step.afterFrames = 1;
                    step.afterSeconds = 0.0;
                    step.op = Op::Move;
                    step.to = end;
                    step.fraction = static_cast<float>(i) / static_cast<float>(frames);
                    script._actions.push_back(step);
                }
                Action up = script._actions.back();
                up.afterFrames = 0;
                up.op = Op::Up;
                script._actions.push_back(up);
            } else if (command == "key") {
                const std::string name = r.Take("the key's name");
                const std::optional<engine::Key> key = engine::EnumFromName<engine::Key>(name);
                if (!key || *key == engine::Key::Count) throw Bad{"'" + name + "' is not a key (" + engine::EnumNameList<engine::Key>() + ")"};
                const std::string how = r.Take("down, up or press");
                r.End();
                a.op = Op::Key;
                a.key = *key;
                if (how == "down" || how == "up") {
                    a.keyDown = how == "down";
                    script._actions.push_back(a);
                } else if (how == "press") {
                    a.keyDown = true;
                    script._actions.push_back(a);
                    Action release = a;
                    release.atFrame.reset();
                    release.atSeconds.reset();
                    release.afterFrames = 1;
                    release.afterSeconds = 0.0;
                    release.keyDown = false;
                    script._actions.push_back(release);
                } else {
                    throw Bad{"'" + how + "' is not down, up or press"};
                }
            } else if (command == "release") {
                r.End();
                a.op = Op::Release;
                script._actions.push_back(a);
            } else if (command == "capture") {
                a.file = r.Take("the file to capture to");
                r.End();
                a.op = Op::Capture;
                script._actions.push_back(a);
            } else {
                throw Bad{"'" + command + "' is not a command (down, move, up, drag, key, release, wait, capture)"};
            }
            pendingFrames = 0;
            pendingSeconds = 0.0;
        } catch (const Bad& bad) {
            return ParseError{number, "line " + std::to_string(number) + ": " + bad.message};
        }
    }
    if (pendingFrames > 0 || pendingSeconds > 0.0) {
        // A wait at the end: the run lasts until it is over.
        Action end;
        end.line = number;
        end.op = Op::Nothing;
        end.afterFrames = pendingFrames;
        end.afterSeconds = pendingSeconds;
        script._actions.push_back(end);
    }
    return script;
}

std::variant<InputScript, InputScript::ParseError> InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return ParseError{0, "cannot read " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return ParseError{0, "cannot read " + file.string()};
    return Parse(text.str());
}

bool InputScript::Captures() const {
    for (const Action& a : _actions) {
        if (a.op == Op::Capture) return true;
    }
    return false;
}

// --- Playing ---------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(const InputScript& script, engine::World& world, engine::InputMapper& input, CaptureFunction capture)
    : _script(script), _world(world), _input(input), _capture(capture) {}

std::string ScriptPlayer::BeforeStep(int frame, double gameSeconds) {
    const auto& actions = _script.Actions();
    while (_next < actions.size()) {
        const InputScript::Action& a = actions[_next];
        // Due once its stamp is reached and its wait after the line before has passed.
        const bool due = (!a.atFrame || frame >= *a.atFrame) && (!a.atSeconds || gameSeconds >= *a.atSeconds - 1e-9) &&
                         frame >= _lastFrame + a.afterFrames && gameSeconds >= _lastSeconds + a.afterSeconds - 1e-9;
        if (!due) break;
        ++_next;
        _lastFrame = frame;
        _lastSeconds = gameSeconds;
        if (std::string error = Run(a); !error.empty()) return "line " + std::to_string(a.line) + ": " + error;
    }
    return {};
}

std::optional<engine::Vector2> ScriptPlayer::Resolve(const InputScript::Where& where, std::string& error) const {
    if (!where.widget) return where.point;
    engine::SceneObject* object = nullptr;
    if (_world.HasActiveScene()) object = _world.ActiveScene().Find(where.path);
    if (object == nullptr) object = _world.PersistentScene().Find(where.path);
    if (object == nullptr) {
        error = "no object '" + where.path + "' in the scene";
        return std::nullopt;
    }
    const engine::PixelRect rect = engine::UiRect::ScreenRectOf(*object);
    return (rect.min + rect.max) * 0.5f;
}

std::string ScriptPlayer::Run(const InputScript::Action& a) {
    using Op = InputScript::Op;
    switch (a.op) {
        case Op::Down:
        case Op::Move:
        case Op::Up: {
            std::string error;
            std::optional<engine::Vector2> at = Resolve(a.where, error);
            if (!at) return error;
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
        case Op::Capture:
            if (_capture == nullptr) return "cannot capture " + a.file + ": nothing draws in this run";
            return _capture(_world, a.file);
    }
    return {};
}

// --- Recording -------------------------------------------------------------------------------

ScriptRecorder::ScriptRecorder(engine::InputMapper& input, std::FILE* out) : _input(input), _out(out) {
    std::fputs("# input recorded by longshot --record; play it with --script\n", _out);
    _input.SetListener([this](const engine::RawInput& raw) {
        const std::string line = Line(_frame, raw);
        std::fwrite(line.data(), 1, line.size(), _out);
        std::fputc('\n', _out);
    });
}

ScriptRecorder::~ScriptRecorder() {
    _input.SetListener(nullptr);
    std::fflush(_out);
}

std::string ScriptRecorder::Line(int frame, const engine::RawInput& input) {
    using Kind = engine::RawInput::Kind;
    // Nine significant digits give every float back exactly.
    char where[96];
    std::snprintf(where, sizeof where, "%.9g %.9g", static_cast<double>(input.position.x), static_cast<double>(input.position.y));
    const std::string stamp = "@" + std::to_string(frame) + " ";
    const std::string finger = "finger " + std::to_string(input.finger) + " ";
    switch (input.kind) {
        case Kind::MouseDown: return stamp + "down mouse " + where;
        case Kind::MouseMove: return stamp + "move mouse " + where;
        case Kind::MouseUp: return stamp + "up mouse " + where;
        case Kind::FingerDown: return stamp + "down " + finger + where;
        case Kind::FingerMove: return stamp + "move " + finger + where;
        case Kind::FingerUp: return stamp + "up " + finger + where;
        case Kind::KeyDown: return stamp + "key " + engine::EnumName(input.key) + " down";
        case Kind::KeyUp: return stamp + "key " + engine::EnumName(input.key) + " up";
        case Kind::ReleaseAll: return stamp + "release";
    }
    return stamp + "release";
}

}  // namespace app
