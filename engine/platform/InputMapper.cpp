/*
 * Turns mouse, finger and key calls into pointer presses, moves and lifts on the world's
 * EventSystem, and keeps the state needed to pair a press with its lift. An input method first
 * tells the listener, then updates the held flags or finger list, then sends the pointer event.
 * Keys take two routes: one may hold a pointer on a marked element from KeyDown to KeyUp, while
 * look keys are just recorded as held and Update turns them into a drag once per frame. ReleaseAll
 * ends whatever is still down with ordinary lifts.
 */
#include "engine/platform/InputMapper.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyPointer.h"
#include "engine/ui/UiRect.h"

namespace engine {

InputMapper::InputMapper(World& world) : _world(world), _events(world.GetModule<EventSystem>()) {}

// --- Mouse ------------------------------------------------------------------------------------

void InputMapper::MouseDown(const Vector2& position) {
    Tell(RawInput::Kind::MouseDown, position);
    _mousePosition = position;
    _haveMousePosition = true;
    _mouseDown = true;
    _events.PointerDown(MousePointerId, position, PointerKind::MouseLeft);
}

void InputMapper::MouseMove(const Vector2& position) {
    Tell(RawInput::Kind::MouseMove, position);
    // The key-held pointer moves by the mouse's travel, not to its position: a move from (100,
    // 100) to (110, 95) shifts it by (10, -5). Without a known previous position there is no
    // travel to measure, so the first move just records where the mouse is.
    if (_haveMousePosition && _keyPointerDown) {
        _keyPointerPosition += position - _mousePosition;
        _events.PointerMove(KeyPointerId, _keyPointerPosition);
    }
    _mousePosition = position;
    _haveMousePosition = true;
    if (_mouseDown) _events.PointerMove(MousePointerId, position);
}

void InputMapper::MouseUp(const Vector2& position) {
    Tell(RawInput::Kind::MouseUp, position);
    _mousePosition = position;
    _haveMousePosition = true;
    // A release without a recorded press, such as one arriving after ReleaseAll, updates the
    // position but sends no lift.
    if (!_mouseDown) return;
    _mouseDown = false;
    _events.PointerUp(MousePointerId, position);
}

// --- Touch ------------------------------------------------------------------------------------

void InputMapper::FingerDown(std::int64_t finger, const Vector2& position) {
    Tell(RawInput::Kind::FingerDown, position, finger);
    auto it = std::find_if(_fingers.begin(), _fingers.end(), [finger](const Finger& f) { return f.finger == finger; });
    int pointerId = 0;
    if (it != _fingers.end()) {
        pointerId = it->pointerId;  // a press the platform never lifted: the event system re-presses it
        it->position = position;
    } else {
        pointerId = FirstFingerPointerId;
        // Takes the lowest id no finger holds: with ids 0 and 2 in use the next finger gets 1. The
        // id is stored with the finger, so it stays the same when other fingers lift.
        while (std::any_of(_fingers.begin(), _fingers.end(), [pointerId](const Finger& f) { return f.pointerId == pointerId; })) {
            ++pointerId;
        }
        _fingers.push_back({finger, pointerId, position});
    }
    _events.PointerDown(pointerId, position, PointerKind::Touch);
}

void InputMapper::FingerMove(std::int64_t finger, const Vector2& position) {
    Tell(RawInput::Kind::FingerMove, position, finger);
    auto it = std::find_if(_fingers.begin(), _fingers.end(), [finger](const Finger& f) { return f.finger == finger; });
    if (it == _fingers.end()) return;
    it->position = position;
    _events.PointerMove(it->pointerId, position);
}

void InputMapper::FingerUp(std::int64_t finger, const Vector2& position) {
    Tell(RawInput::Kind::FingerUp, position, finger);
    auto it = std::find_if(_fingers.begin(), _fingers.end(), [finger](const Finger& f) { return f.finger == finger; });
    if (it == _fingers.end()) return;
    const int pointerId = it->pointerId;
    _fingers.erase(it);
    _events.PointerUp(pointerId, position);
}

// --- Keys -------------------------------------------------------------------------------------

bool InputMapper::IsLookKey(Key key) {
    switch (key) {
        case Key::Up: case Key::Down: case Key::Left: case Key::Right:
        case Key::W: case Key::A: case Key::S: case Key::D:
            return true;
        default:
            return false;
    }
}

void InputMapper::KeyDown(Key key) {
    Tell(RawInput::Kind::KeyDown, Vector2(0.0f), 0, key);
    if (key >= Key::Count) return;
    const auto index = static_cast<std::size_t>(key);
    if (_held[index]) return;  // the platform's key repeat
    _held[index] = true;
    Keyboard::Press(key);

    // Look keys skip the marker search because Update drags with them. One key at a time can hold
    // the key pointer; a second marked key pressed meanwhile is merely recorded as held.
    if (!_keyPointerDown && !IsLookKey(key)) {
        Vector2 centre;
        if (FindKeyPointer(key, centre)) {
            _keyPointerDown = true;
            _keyPointerKey = key;
            _keyPointerPosition = centre;
            _events.PointerDown(KeyPointerId, centre, PointerKind::Touch);
        }
    }
}

void InputMapper::KeyUp(Key key) {
    Tell(RawInput::Kind::KeyUp, Vector2(0.0f), 0, key);
    if (key >= Key::Count) return;
    const auto index = static_cast<std::size_t>(key);
    if (!_held[index]) return;
    _held[index] = false;
    Keyboard::Release(key);

    if (_keyPointerDown && key == _keyPointerKey) {
        _keyPointerDown = false;
        _events.PointerUp(KeyPointerId, _keyPointerPosition);
    }
    // Needs _held already cleared for this key: the look pointer lifts once the remaining look
    // keys give no direction.
    if (_lookPointerDown && LookDirection() == Vector2(0.0f)) {
        _lookPointerDown = false;
        _events.PointerUp(LookPointerId, _lookPointerPosition);
    }
}

Vector2 InputMapper::LookDirection() const {
    const auto held = [this](Key k) { return _held[static_cast<std::size_t>(k)]; };
    Vector2 direction{0.0f};
    // Keys for the same direction count once, so Right with D still gives 1, and opposite keys
    // cancel to 0. Right with Up gives (1, 1), which drags at full speed along both axes.
    if (held(Key::Right) || held(Key::D)) direction.x += 1.0f;
    if (held(Key::Left) || held(Key::A)) direction.x -= 1.0f;
    if (held(Key::Up) || held(Key::W)) direction.y += 1.0f;
    if (held(Key::Down) || held(Key::S)) direction.y -= 1.0f;
    return direction;
}

bool InputMapper::FindKeyPointer(Key key, Vector2& centre) const {
    for (KeyPointer* marker : _world.FindAll<KeyPointer>()) {
        if (!marker->IsActiveAndEnabled() || marker->look || marker->key != key) continue;
        centre = UiRect::ScreenRectOf(marker->Owner()).Center();
        return true;
    }
    return false;
}

Vector2 InputMapper::LookStart() const {
    for (KeyPointer* marker : _world.FindAll<KeyPointer>()) {
        if (marker->IsActiveAndEnabled() && marker->look) return UiRect::ScreenRectOf(marker->Owner()).Center();
    }
    return Vector2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) * 0.5f;
}

// --- Frame ------------------------------------------------------------------------------------

void InputMapper::Update(float realDeltaSeconds) {
    const Vector2 direction = LookDirection();
    if (direction == Vector2(0.0f) || realDeltaSeconds <= 0.0f) return;
    // Both axes scale by the screen width: holding Right for 0.5 seconds on a screen 1000 pixels
    // wide moves 1 * 0.4 * 1000 * 0.5 = 200 pixels.
    const Vector2 step = direction * (LookKeySpeed * static_cast<float>(Screen::Width()) * realDeltaSeconds);
    if (_keyPointerDown) {
        _keyPointerPosition += step;
        _events.PointerMove(KeyPointerId, _keyPointerPosition);
        return;
    }
    if (!_lookPointerDown) {
        _lookPointerDown = true;
        _lookPointerPosition = LookStart();
        _events.PointerDown(LookPointerId, _lookPointerPosition, PointerKind::Touch);
    }
    _lookPointerPosition += step;
    _events.PointerMove(LookPointerId, _lookPointerPosition);
}

void InputMapper::ReleaseAll() {
    Tell(RawInput::Kind::ReleaseAll, Vector2(0.0f));
    // Set after the ReleaseAll report, which it would otherwise mute; it silences the reports of
    // the MouseUp and KeyUp calls below. The guard object clears it even when a lift throws.
    _releasing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_releasing};
    if (_mouseDown) MouseUp(_mousePosition);
    while (!_fingers.empty()) {
        const Finger finger = _fingers.back();
        _fingers.pop_back();
        _events.PointerUp(finger.pointerId, finger.position);
    }
    for (std::size_t i = 0; i < _held.size(); ++i) {
        // KeyUp also lifts the key-held and look pointers, so they need no step of their own here.
        if (_held[i]) KeyUp(static_cast<Key>(i));
    }
}

}  // namespace engine
