#pragma once

#include <map>

#include "engine/core/Fields.h"
#include "game/core/ESound.h"
#include "game/core/SoundData.h"

namespace game {

/// The sound table: what each sound key plays.
struct SoundConfig {
    /// Clip and volume scale of each key.
    std::map<ESound, SoundData> Sounds;

    static void DescribeFields(engine::FieldSet<SoundConfig>& f) { f.Field("Sounds", &SoundConfig::Sounds); }
};

}  // namespace game
