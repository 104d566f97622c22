#pragma once

#include <optional>

#include "game/ui/ESetting.h"

namespace engine {
class World;
}

namespace game {

/// The player's settings: kept in the persistent key-value store (all on until the player
/// switches one off) and applied to where they act: the sound setting mutes the world's
/// sound output, the vibration setting switches the haptic pulses off, the kill-cam setting
/// is read by the kill cam when the level's last enemy is shot.
class GameSettings {
public:
    GameSettings() = delete;

    /// Key of the sound setting in the key-value store (1 on, 0 off).
    static constexpr const char* soundSaveName = "soundOn";
    /// Key of the vibration setting in the key-value store (1 on, 0 off).
    static constexpr const char* vibrationSaveName = "vibrationOn";
    /// Key of the kill-cam setting in the key-value store (1 on, 0 off).
    static constexpr const char* killCamSaveName = "killCamOn";

    /// The stored choice for `setting`; on when nothing is stored.
    static bool IsOn(ESetting setting);
    /// Stores the choice for `setting` (written at once) and applies it to `world`.
    static void Set(ESetting setting, bool on, engine::World& world);
    /// Applies the stored choice for `setting` to `world` without storing anything.
    static void Apply(ESetting setting, engine::World& world);

    // --- The kill cam in this run -------------------------------------------------------------
    /// Whether the kill cam plays in this run: the override when one is set, else the stored
    /// choice. A headless run sets the override (off, or on with its flag) so that what it
    /// plays and traces never depends on a setting left in its data directory.
    static bool KillCamWanted();
    /// Sets (or, with nullopt, lifts) the run's override of the kill-cam setting. Not stored.
    static void SetKillCamOverride(std::optional<bool> on);
};

}  // namespace game
