#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// The player's on/off settings of the main menu.
enum class ESetting : std::int32_t {
    Sound = 0,      ///< the game's sound effects
    Vibration = 1,  ///< the haptic pulse of a shot
    KillCam = 2,    ///< the slow-motion view that follows the bullet of the level's last kill
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::ESetting, {game::ESetting::Sound, "Sound"}, {game::ESetting::Vibration, "Vibration"},
                   {game::ESetting::KillCam, "KillCam"});
