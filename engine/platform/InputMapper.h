#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Keyboard.h"
#include "engine/math/Vector.h"

namespace engine {

class EventSystem;

/// One piece of raw input as InputMapper received it (for recording a session).
struct RawInput {
    enum class Kind { MouseDown, MouseMove, MouseUp, FingerDown, FingerMove, FingerUp, KeyDown, KeyUp, ReleaseAll };
    Kind kind = Kind::MouseMove;
    std::int64_t finger = 0;  ///< the platform's finger id (finger kinds)
    Vector2 position{0.0f};   ///< screen pixels (pointer kinds)
    Key key = Key::Space;     ///< the key (key kinds)
};
class World;

/// Turns the desktop's raw input (mouse, touch screen, keyboard) into what the game reads:
/// pointer events through the world's EventSystem and key states through Keyboard. It
/// knows no window system; SdlInput feeds it from SDL's events, tests feed it directly.
/// Every position is in screen pixels, origin bottom left, y up.
///
/// - The left mouse button is one pointer (MousePointerId).
/// - Each finger on a touch screen is a pointer of its own, so one finger can drag to look
///   while another holds the fire button. Finger ids are mapped to small pointer ids from
///   FirstFingerPointerId up, reused once the finger is lifted.
/// - A key named by an active KeyPointer (Space on the fire button) holds a pointer
///   (KeyPointerId) on that element's centre while it is down; mouse movement and the look
///   keys drag it meanwhile, so "Space held + mouse moved" aims with the scope up exactly
///   as a thumb sliding on the fire button does.
/// - The look keys (arrows, W A S D), when no key-held pointer is down, drag a pointer of
///   their own (LookPointerId) from the centre of the KeyPointer marked `look`, or the
///   screen centre when none is, at LookKeySpeed; releasing the last look key lifts it.
/// Every key is also reported to Keyboard, so game code can read Escape, N, F12...
class InputMapper {
public:
    /// Pointer id of the left mouse button.
    static constexpr int MousePointerId = -1;
    /// Pointer id held by a KeyPointer's key.
    static constexpr int KeyPointerId = -2;
    /// Pointer id the look keys drag.
    static constexpr int LookPointerId = -3;
    /// Pointer id of the first finger down; later fingers get the next free ones.
    static constexpr int FirstFingerPointerId = 0;
    /// How fast the look keys drag, in screen widths per second.
    static constexpr float LookKeySpeed = 0.4f;

    /// Maps input into `world`'s EventSystem.
    explicit InputMapper(World& world);

    // --- Mouse ------------------------------------------------------------------------------
    /// The left button went down at `position`.
    void MouseDown(const Vector2& position);
    /// The mouse moved to `position`.
    void MouseMove(const Vector2& position);
    /// The left button went up at `position`.
    void MouseUp(const Vector2& position);

    // --- Touch ------------------------------------------------------------------------------
    /// Finger `finger` (the platform's id) touched at `position`.
    void FingerDown(std::int64_t finger, const Vector2& position);
    /// Finger `finger` moved to `position`.
    void FingerMove(std::int64_t finger, const Vector2& position);
    /// Finger `finger` was lifted at `position`.
    void FingerUp(std::int64_t finger, const Vector2& position);

    // --- Keys -------------------------------------------------------------------------------
    /// `key` went down (repeats of a held key are ignored).
    void KeyDown(Key key);
    /// `key` went up.
    void KeyUp(Key key);

    // --- Frame ------------------------------------------------------------------------------
    /// Moves the pointers the look keys drag by `realDeltaSeconds` worth; call once per frame
    /// before World::Step.
    void Update(float realDeltaSeconds);
    /// Lifts every pointer and key (the window lost focus: nothing stays stuck down).
    void ReleaseAll();

    // --- Observing -------------------------------------------------------------------------
    /// Called with every call of the input methods above (not Update), as it arrives, before
    /// it is handled; a ReleaseAll is one call, not the lifts it makes. Empty stops it.
    void SetListener(std::function<void(const RawInput&)> listener) { _listener = std::move(listener); }

    // --- State ------------------------------------------------------------------------------
    /// Number of fingers down.
    std::size_t FingersDown() const { return _fingers.size(); }
    /// True while a KeyPointer's key holds its pointer down.
    bool IsKeyPointerDown() const { return _keyPointerDown; }
    /// True while the look keys drag their pointer.
    bool IsLookPointerDown() const { return _lookPointerDown; }

private:
    struct Finger {
        std::int64_t finger;
        int pointerId;
        Vector2 position;
    };

    Vector2 LookDirection() const;
    bool FindKeyPointer(Key key, Vector2& centre) const;
    Vector2 LookStart() const;
    static bool IsLookKey(Key key);

    void Tell(RawInput::Kind kind, const Vector2& position, std::int64_t finger = 0, Key key = Key::Space) {
        if (_listener && !_releasing) _listener(RawInput{kind, finger, position, key});
    }

    World& _world;
    EventSystem& _events;
    std::function<void(const RawInput&)> _listener;
    bool _releasing = false;
    std::vector<Finger> _fingers;
    bool _mouseDown = false;
    bool _haveMousePosition = false;
    Vector2 _mousePosition{0.0f};
    bool _keyPointerDown = false;
    Key _keyPointerKey = Key::Space;
    Vector2 _keyPointerPosition{0.0f};
    bool _lookPointerDown = false;
    Vector2 _lookPointerPosition{0.0f};
    std::array<bool, static_cast<std::size_t>(Key::Count)> _held{};
};

}  // namespace engine
