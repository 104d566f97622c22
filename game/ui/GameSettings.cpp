#include "game/ui/GameSettings.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/storage/KeyValueStore.h"

namespace game {

namespace {
std::optional<bool> g_killCamOverride;

const char* KeyOf(ESetting setting) {
    switch (setting) {
        case ESetting::Sound: return GameSettings::soundSaveName;
        case ESetting::Vibration: return GameSettings::vibrationSaveName;
        case ESetting::KillCam: return GameSettings::killCamSaveName;
    }
    return GameSettings::soundSaveName;
}

void ApplyValue(ESetting setting, bool on, engine::World& world) {
    switch (setting) {
        case ESetting::Sound: world.GetModule<engine::AudioSystem>().SetMuted(!on); break;
        case ESetting::Vibration: engine::Haptics::SetEnabled(on); break;
        case ESetting::KillCam: break;  // read when a kill cam would start: nothing to apply ahead
    }
}
}  // namespace

bool GameSettings::IsOn(ESetting setting) {
    // Anything but a stored 0 reads as on: a damaged value must not silence the game.
    return engine::KeyValueStore::Default().GetInt(KeyOf(setting), 1) != 0;
}

void GameSettings::Set(ESetting setting, bool on, engine::World& world) {
    engine::KeyValueStore::Default().SetInt(KeyOf(setting), on ? 1 : 0);
    ApplyValue(setting, on, world);
}

void GameSettings::Apply(ESetting setting, engine::World& world) { ApplyValue(setting, IsOn(setting), world); }

bool GameSettings::KillCamWanted() { return g_killCamOverride.value_or(IsOn(ESetting::KillCam)); }

void GameSettings::SetKillCamOverride(std::optional<bool> on) { g_killCamOverride = on; }

}  // namespace game
