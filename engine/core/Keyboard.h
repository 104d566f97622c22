#pragma once

#include <array>
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace engine {

/// Keys the game and its developer tools read.
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Escape, Space, Enter,
    Up, Down, Left, Right,
    F11, F12,
    Count
};

/// The keyboard as the game sees it during a frame. The app (or a test) reports presses and
/// releases; "down this frame" holds for the frame that follows the press.
class Keyboard {
public:
    /// The key went down (the app calls this from its event loop).
    static void Press(Key key) {
        State& s = Get();
        if (!s.held[Index(key)]) s.pressedPending[Index(key)] = true;
        s.held[Index(key)] = true;
    }
    /// The key went up.
    static void Release(Key key) { Get().held[Index(key)] = false; }
    /// Starts a frame: presses reported since the last frame become "down this frame".
    static void BeginFrame() {
        State& s = Get();
        s.downThisFrame = s.pressedPending;
        s.pressedPending.fill(false);
    }
    /// True in the frame after the key went down.
    static bool WasPressedThisFrame(Key key) { return Get().downThisFrame[Index(key)]; }
    /// True while the key is held.
    static bool IsHeld(Key key) { return Get().held[Index(key)]; }
    /// Forgets every key (tests start from here).
    static void Reset() { Get() = State{}; }

private:
    static constexpr std::size_t Count = static_cast<std::size_t>(Key::Count);
    struct State {
        std::array<bool, Count> held{};
        std::array<bool, Count> pressedPending{};
        std::array<bool, Count> downThisFrame{};
    };
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    static State& Get() {
        static State state;
        return state;
    }
};

}  // namespace engine

LONGSHOT_ENUM_NAMES(engine::Key, {engine::Key::A, "A"}, {engine::Key::B, "B"}, {engine::Key::C, "C"},
                    {engine::Key::D, "D"}, {engine::Key::E, "E"}, {engine::Key::F, "F"}, {engine::Key::G, "G"},
                    {engine::Key::H, "H"}, {engine::Key::I, "I"}, {engine::Key::J, "J"}, {engine::Key::K, "K"},
                    {engine::Key::L, "L"}, {engine::Key::M, "M"}, {engine::Key::N, "N"}, {engine::Key::O, "O"},
                    {engine::Key::P, "P"}, {engine::Key::Q, "Q"}, {engine::Key::R, "R"}, {engine::Key::S, "S"},
                    {engine::Key::T, "T"}, {engine::Key::U, "U"}, {engine::Key::V, "V"}, {engine::Key::W, "W"},
                    {engine::Key::X, "X"}, {engine::Key::Y, "Y"}, {engine::Key::Z, "Z"},
                    {engine::Key::Escape, "Escape"}, {engine::Key::Space, "Space"}, {engine::Key::Enter, "Enter"},
                    {engine::Key::Up, "Up"}, {engine::Key::Down, "Down"}, {engine::Key::Left, "Left"},
                    {engine::Key::Right, "Right"}, {engine::Key::F11, "F11"}, {engine::Key::F12, "F12"});
