#pragma once

#include <optional>

#include "engine/reactive/Signal.h"
#include "engine/render/RenderScale.h"
#include "game/ui/ESetting.h"

namespace engine {
class World;
}

namespace game {

/// The player's settings: kept in the persistent key-value store and applied to where they
/// act. The switches: sound mutes the world's sound output, vibration switches the haptic
/// pulses off, invert look turns a drag up into a look down, left-handed mirrors the fire
/// button, the magazine and the arsenal button, kill cam lets the slow-motion view follow the
/// bullet of a level's last kill. The two sensitivities multiply the look
/// speeds of a drag (scope down, scope up); the render quality is the renderer's render scale.
///
/// A stored value that is not one the setting can take (damaged, or written by something
/// else) reads as the setting's default: one warning names the key and what it held, and the
/// default is stored in its place, so it is said once.
class GameSettings {
public:
    GameSettings() = delete;

    // --- Keys in the key-value store ---------------------------------------------------------
    /// The sound switch (1 on, 0 off).
    static constexpr const char* soundSaveName = "soundOn";
    /// The vibration switch (1 on, 0 off).
    static constexpr const char* vibrationSaveName = "vibrationOn";
    /// The invert-look switch (1 on, 0 off).
    static constexpr const char* invertLookSaveName = "invertLook";
    /// The left-handed switch (1 on, 0 off).
    static constexpr const char* leftHandedSaveName = "leftHanded";
    /// The look sensitivity with the scope down (a float multiplier).
    static constexpr const char* lookSensitivitySaveName = "lookSensitivity";
    /// The look sensitivity with the scope up (a float multiplier).
    static constexpr const char* aimSensitivitySaveName = "aimSensitivity";
    /// The render quality ("auto", or a fraction of the screen's resolution as "0.70").
    static constexpr const char* renderQualitySaveName = "renderQuality";
    /// Key of the kill-cam setting in the key-value store (1 on, 0 off).
    static constexpr const char* killCamSaveName = "killCamOn";

    // --- Bounds --------------------------------------------------------------------------------
    /// The sensitivities' range and step (a multiplier of the look speed; 1 is the authored speed).
    static constexpr float MinSensitivity = 0.2f;
    static constexpr float MaxSensitivity = 3.0f;
    static constexpr float SensitivityStep = 0.1f;
    static constexpr float DefaultSensitivity = 1.0f;

    // --- Switches (Sound, Vibration, InvertLook, LeftHanded, KillCam) -------------------------
    /// True when `setting` is a switch.
    static bool IsSwitch(ESetting setting);
    /// The stored choice for the switch `setting`; its default when nothing usable is stored.
    static bool IsOn(ESetting setting);
    /// Stores the choice for the switch `setting` (written at once) and applies it to `world`.
    static void Set(ESetting setting, bool on, engine::World& world);

    // --- Sensitivities (LookSensitivity, AimSensitivity) ---------------------------------------
    /// The stored multiplier (MinSensitivity to MaxSensitivity), 1 when nothing usable is stored.
    static float Sensitivity(ESetting setting);
    /// Stores the multiplier, rounded to the step and kept in range, and tells `world`.
    static void SetSensitivity(ESetting setting, float multiplier, engine::World& world);

    // --- Render quality ----------------------------------------------------------------------
    /// The stored render quality; automatic when nothing usable is stored.
    static engine::RenderScale RenderQuality();
    /// Stores the render quality and applies it to `world`'s renderer (see Apply).
    static void SetRenderQuality(engine::RenderScale quality, engine::World& world);
    /// The render quality chosen by the command line for this run (`--render-scale`): it wins
    /// over the stored one for the whole run; a choice made meanwhile is stored for the next.
    static void SetCommandLineRenderScale(engine::World& world, bool given);
    /// True when the command line chose this run's render scale.
    static bool CommandLineHoldsRenderScale(const engine::World& world);
    /// True when `world`'s frame times say nothing about a player's screen (a headless run): an
    /// automatic render quality is drawn at 1 there, so that captures do not depend on the machine.
    static void SetFixedFrameTimes(engine::World& world, bool fixed);

    // --- Applying ----------------------------------------------------------------------------
    /// Applies the stored choice for `setting` to `world` without storing anything. Settings that
    /// are read where they act (the sensitivities, invert look, left-handed) only tell `world`.
    static void Apply(ESetting setting, engine::World& world);
    /// Applies every setting (the game's start).
    static void ApplyAll(engine::World& world);
    /// Raised with the setting that changed (or was applied) in `world`.
    static const engine::Signal<ESetting>& OnChanged(engine::World& world);

    // --- The kill cam in this run -------------------------------------------------------------
    /// Whether the kill cam plays in this run: the override when one is set, else the stored
    /// choice. A headless run sets the override (off, or on with its flag) so that what it
    /// plays and traces never depends on a setting left in its data directory.
    static bool KillCamWanted();
    /// Sets (or, with nullopt, lifts) the run's override of the kill-cam setting. Not stored.
    static void SetKillCamOverride(std::optional<bool> on);
};

}  // namespace game
