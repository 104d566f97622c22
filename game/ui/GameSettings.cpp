/*
 * Maps each setting to a store key and to the engine service it controls. Set stores the given
 * value and then applies it, while Apply reads the store through IsOn, so both end in ApplyValue.
 */
#include "game/ui/GameSettings.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/storage/KeyValueStore.h"

namespace game {

namespace {
// Anything but Sound gets the vibration key, so another setting would need its own branch here and
// in ApplyValue.
const char* KeyOf(ESetting setting) {
    return setting == ESetting::Sound ? GameSettings::soundSaveName : GameSettings::vibrationSaveName;
}

void ApplyValue(ESetting setting, bool on, engine::World& world) {
    if (setting == ESetting::Sound) {
        world.GetModule<engine::AudioSystem>().SetMuted(!on);
    } else {
        engine::Haptics::SetEnabled(on);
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

}  // namespace game
