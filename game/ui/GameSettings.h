#pragma once

#include "game/ui/ESetting.h"

namespace engine {
class World;
}

namespace game {

/// The player's settings: kept in the persistent key-value store (both on until the player
/// switches one off) and applied to where they act: the sound setting mutes the world's
/// sound output, the vibration setting switches the haptic pulses off.
class GameSettings {
public:
    GameSettings() = delete;

    /// Key of the sound setting in the key-value store (1 on, 0 off).
    static constexpr const char* soundSaveName = "soundOn";
    /// Key of the vibration setting in the key-value store (1 on, 0 off).
    static constexpr const char* vibrationSaveName = "vibrationOn";

    /// The stored choice for `setting`; on when nothing is stored.
    static bool IsOn(ESetting setting);
    /// Stores the choice for `setting` (written at once) and applies it to `world`.
    static void Set(ESetting setting, bool on, engine::World& world);
    /// Applies the stored choice for `setting` to `world` without storing anything.
    static void Apply(ESetting setting, engine::World& world);
};

}  // namespace game
