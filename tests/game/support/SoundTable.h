#pragma once

#include "engine/core/EnumNames.h"
#include "game/core/ESound.h"
#include "game/core/SoundConfig.h"

namespace testsupport {

/// Gives every key of the sound table that `config` lacks the entry of `Shot1`, so a rig
/// whose rifle, figures or windows play any of the game's sounds finds each one.
inline void CompleteSoundTable(game::SoundConfig& config) {
    const game::SoundData model = config.Sounds[game::ESound::Shot1];
    for (const auto& [key, name] : engine::EnumNames<game::ESound>::Entries) {
        (void)name;
        if (key != game::ESound::None) config.Sounds.try_emplace(key, model);
    }
}

}  // namespace testsupport
