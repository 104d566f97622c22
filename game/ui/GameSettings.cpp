/*
 * Keeps the player's choices in the default key-value store and carries them to where they act. A
 * setter stores its value and then calls Apply, which raises the world's change signal after
 * acting on audio, haptics or the renderer for the settings that have such a target. The getters
 * can write too: a stored value they cannot use is reported and replaced by the default. The
 * kill-cam override is shared by the whole process, while the render-scale flags and the signal
 * belong to each world's own module.
 */
#include "game/ui/GameSettings.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SafeText.h"
#include "engine/core/World.h"
#include "engine/core/WorldModule.h"
#include "engine/platform/Haptics.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/storage/KeyValueStore.h"

namespace game {

namespace {

/// What a world knows of its settings beyond the store: who chose the render scale, and who
/// listens for changes.
class SettingsState final : public engine::WorldModule {
public:
    explicit SettingsState(engine::World& world) : engine::WorldModule(world) {}
    bool commandLineScale = false;
    bool fixedFrameTimes = false;
    engine::Signal<ESetting> changed;
};

// Empty means no override, which differs from an override of false: only then does the stored
// switch decide.
std::optional<bool> g_killCamOverride;

const char* KeyOf(ESetting setting) {
    switch (setting) {
        case ESetting::Sound: return GameSettings::soundSaveName;
        case ESetting::Vibration: return GameSettings::vibrationSaveName;
        case ESetting::InvertLook: return GameSettings::invertLookSaveName;
        case ESetting::LeftHanded: return GameSettings::leftHandedSaveName;
        case ESetting::LookSensitivity: return GameSettings::lookSensitivitySaveName;
        case ESetting::AimSensitivity: return GameSettings::aimSensitivitySaveName;
        case ESetting::RenderQuality: return GameSettings::renderQualitySaveName;
        case ESetting::KillCam: return GameSettings::killCamSaveName;
    }
    // Reached only by a value outside the enum; a new setting needs its own case, or it would
    // share the sound key.
    return GameSettings::soundSaveName;
}

bool DefaultOn(ESetting setting) {
    return setting == ESetting::Sound || setting == ESetting::Vibration || setting == ESetting::KillCam;
}

// What a damaged value held, for the warning: the store keeps integers, floats and strings.
std::string Held(const engine::KeyValueStore& store, const std::string& key) {
    // The control character stands for "no string here", so that a stored empty string is still
    // quoted as what the key held. NAN does the same for numbers below.
    const std::string text = store.GetString(key, "\x01");
    if (text != "\x01") return engine::SafeText::Quote(text, 32);
    const float number = store.GetFloat(key, NAN);
    if (std::isnan(number)) return "nothing readable";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(number));
    return buffer;
}

// One warning for a stored value the setting cannot take; the default goes in its place.
void Damaged(ESetting setting, const std::string& what, const std::string& fallback) {
    engine::KeyValueStore& store = engine::KeyValueStore::Default();
    const std::string key = KeyOf(setting);
    engine::Log::Warning("settings: '" + key + "' held " + Held(store, key) + ", which is not " + what + "; using " +
                         fallback);
}

// Rounds to the nearest step, then clamps: 1.26 gives 13 steps and so 1.3, while 0.04 gives 0
// steps and is lifted to 0.2. NaN would pass both comparisons unchanged, so the caller must reject
// it first.
float RoundToStep(float multiplier) {
    const float steps = std::round(multiplier / GameSettings::SensitivityStep);
    const float rounded = steps * GameSettings::SensitivityStep;
    return rounded < GameSettings::MinSensitivity ? GameSettings::MinSensitivity
           : rounded > GameSettings::MaxSensitivity ? GameSettings::MaxSensitivity
                                                    : rounded;
}

SettingsState& StateOf(engine::World& world) { return world.GetModule<SettingsState>(); }

void ApplyRenderQuality(engine::World& world) {
    const SettingsState& state = StateOf(world);
    // The command line's scale stays in force; a choice made meanwhile is already stored by
    // SetRenderQuality.
    if (state.commandLineScale) return;
    engine::IRenderer* renderer = world.GetModule<engine::RenderModule>().Renderer();
    if (renderer == nullptr) return;
    engine::RenderScale quality = GameSettings::RenderQuality();
    // Only the automatic quality is replaced: a stored fraction such as 0.5 is still used with
    // fixed frame times.
    if (quality.automatic && state.fixedFrameTimes) quality = engine::RenderScale::Fixed(1.0f);
    if (!(renderer->GetRenderScale() == quality)) renderer->SetRenderScale(quality);
}

}  // namespace

bool GameSettings::IsSwitch(ESetting setting) {
    return setting == ESetting::Sound || setting == ESetting::Vibration || setting == ESetting::InvertLook ||
           setting == ESetting::LeftHanded || setting == ESetting::KillCam;
}

bool GameSettings::IsOn(ESetting setting) {
    if (!IsSwitch(setting)) return false;
    engine::KeyValueStore& store = engine::KeyValueStore::Default();
    const char* key = KeyOf(setting);
    const bool fallback = DefaultOn(setting);
    if (!store.HasKey(key)) return fallback;
    // The fallback of -1 is neither 0 nor 1, so a key that exists but yields no integer takes the
    // damaged path as well.
    const int value = store.GetInt(key, -1);
    if (value == 0 || value == 1) return value == 1;
    // Must come before the default is stored, because the warning reads the damaged value back
    // from the store.
    Damaged(setting, "0 or 1", fallback ? "on" : "off");
    store.SetInt(key, fallback ? 1 : 0);
    return fallback;
}

void GameSettings::Set(ESetting setting, bool on, engine::World& world) {
    if (!IsSwitch(setting)) return;
    // Stored before Apply, which takes no value and reads the choice back through IsOn.
    engine::KeyValueStore::Default().SetInt(KeyOf(setting), on ? 1 : 0);
    Apply(setting, world);
}

float GameSettings::Sensitivity(ESetting setting) {
    if (setting != ESetting::LookSensitivity && setting != ESetting::AimSensitivity) return DefaultSensitivity;
    engine::KeyValueStore& store = engine::KeyValueStore::Default();
    const char* key = KeyOf(setting);
    if (!store.HasKey(key)) return DefaultSensitivity;
    // NAN marks a key that yields no float. A value in range is returned as stored, without
    // rounding to the step.
    const float value = store.GetFloat(key, NAN);
    // A hair's tolerance: 0.2 and 3.0 are not exact in binary.
    if (!std::isnan(value) && value >= MinSensitivity - 1e-4f && value <= MaxSensitivity + 1e-4f) return value;
    Damaged(setting, "a multiplier from 0.2 to 3", "1.0");
    store.SetFloat(key, DefaultSensitivity);
    return DefaultSensitivity;
}

void GameSettings::SetSensitivity(ESetting setting, float multiplier, engine::World& world) {
    if (setting != ESetting::LookSensitivity && setting != ESetting::AimSensitivity) return;
    // NaN has no nearest step and is dropped, leaving the stored multiplier as it was; infinities
    // are clamped to the range instead.
    if (std::isnan(multiplier)) return;
    engine::KeyValueStore::Default().SetFloat(KeyOf(setting), RoundToStep(multiplier));
    Apply(setting, world);
}

engine::RenderScale GameSettings::RenderQuality() {
    engine::KeyValueStore& store = engine::KeyValueStore::Default();
    const char* key = KeyOf(ESetting::RenderQuality);
    if (!store.HasKey(key)) return engine::RenderScale::Automatic();
    const std::string text = store.GetString(key, "");
    if (const std::optional<engine::RenderScale> quality = engine::RenderScale::Parse(text)) return *quality;
    Damaged(ESetting::RenderQuality, "\"auto\" or a fraction from 0.25 to 1", "auto");
    store.SetString(key, engine::RenderScale::Automatic().ToString());
    return engine::RenderScale::Automatic();
}

void GameSettings::SetRenderQuality(engine::RenderScale quality, engine::World& world) {
    engine::KeyValueStore::Default().SetString(KeyOf(ESetting::RenderQuality), quality.ToString());
    Apply(ESetting::RenderQuality, world);
}

// Sets the flag only: the renderer is not touched here, and later calls of ApplyRenderQuality heed
// it.
void GameSettings::SetCommandLineRenderScale(engine::World& world, bool given) { StateOf(world).commandLineScale = given; }

bool GameSettings::CommandLineHoldsRenderScale(const engine::World& world) {
    // Looks the module up without making it, so asking about a const world leaves it unchanged; no
    // module means no command-line choice.
    const SettingsState* state = world.FindModule<SettingsState>();
    return state != nullptr && state->commandLineScale;
}

void GameSettings::SetFixedFrameTimes(engine::World& world, bool fixed) { StateOf(world).fixedFrameTimes = fixed; }

void GameSettings::Apply(ESetting setting, engine::World& world) {
    switch (setting) {
        case ESetting::Sound: world.GetModule<engine::AudioSystem>().SetMuted(!IsOn(setting)); break;
        case ESetting::Vibration: engine::Haptics::SetEnabled(IsOn(setting)); break;
        case ESetting::RenderQuality: ApplyRenderQuality(world); break;
        case ESetting::InvertLook:
        case ESetting::LeftHanded:
        case ESetting::LookSensitivity:
        case ESetting::AimSensitivity:
        case ESetting::KillCam: break;  // read where they act
    }
    // Raised last, so listeners find the setting already in effect. It is raised for every call,
    // even when the value is the same as before.
    StateOf(world).changed.Raise(setting);
}

void GameSettings::ApplyAll(engine::World& world) {
    // Walks the enum's name table, so a setting left out of LONGSHOT_ENUM_NAMES would not be
    // applied at the start.
    for (const auto& [setting, name] : engine::EnumNames<ESetting>::Entries) {
        (void)name;
        Apply(setting, world);
    }
}

const engine::Signal<ESetting>& GameSettings::OnChanged(engine::World& world) { return StateOf(world).changed; }

// The argument of value_or is evaluated first, so the stored switch is read, and a damaged one
// replaced, even while an override decides the result.
bool GameSettings::KillCamWanted() { return g_killCamOverride.value_or(IsOn(ESetting::KillCam)); }

void GameSettings::SetKillCamOverride(std::optional<bool> on) { g_killCamOverride = on; }

}  // namespace game
