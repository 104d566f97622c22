#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/WorldModule.h"
#include "game/ui/EPauseReason.h"

namespace game {

/// The one place the game is paused from. Each reason holds the game on its own: the first
/// hold sets the time scale to 0, the last release gives back the time scale that was in force
/// at the first hold (a defeat's 0 stays 0). Sound: a hidden window or page pauses all of it;
/// the pause window and the turn-the-device panel hold the sounds that were playing, while
/// their own buttons are still heard. Holding a reason twice is one hold. While anything holds it, the game's controls take
/// no input (the pause window or the panel covers the screen, and a press begun before ends
/// in nothing). A world module, so every world (and test) has its own.
class GamePause final : public engine::WorldModule {
public:
    /// Made by World::GetModule.
    explicit GamePause(engine::World& world) : engine::WorldModule(world) {}

    /// The pause of `world` (made on first use).
    static GamePause& Of(engine::World& world);
    /// True when `world` has a pause that holds for `reason` (without making the module).
    static bool IsHeld(const engine::World& world, EPauseReason reason);
    /// True when `world` has a pause that holds for any reason (without making the module).
    static bool IsPaused(const engine::World& world);

    /// Holds the game for `reason`; nothing happens when it already holds for it.
    void Hold(EPauseReason reason);
    /// Ends the hold for `reason`; nothing happens when it does not hold for it.
    void Release(EPauseReason reason);
    /// True while `reason` holds the game.
    bool Holds(EPauseReason reason) const { return _held[Index(reason)]; }
    /// True while any reason holds the game.
    bool Paused() const { return _scaleBefore.has_value(); }
    /// The time scale the last release will give back (1 when nothing holds).
    float ScaleToRestore() const { return _scaleBefore.value_or(1.0f); }

private:
    static std::size_t Index(EPauseReason reason) { return static_cast<std::size_t>(reason); }
    void SyncSound();
    std::array<bool, 3> _held{};
    std::optional<float> _scaleBefore;
};

}  // namespace game
