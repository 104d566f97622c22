#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// State of the player's rifle. The values are fixed.
enum class EGunState : std::int32_t {
    None = 0,        ///< before the first reload has finished after the level starts
    Idle = 1,        ///< scope down, rifle ready
    ZoomingIn = 2,   ///< the field-of-view tween towards the zoomed view runs
    Zoomed = 3,      ///< scope up; releasing fires
    ZoomingOut = 4,  ///< the field-of-view tween back to the normal view runs
    Reloading = 5,   ///< magazine empty; waiting for the reload time to pass
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::EGunState, {game::EGunState::None, "None"}, {game::EGunState::Idle, "Idle"},
                    {game::EGunState::ZoomingIn, "ZoomingIn"}, {game::EGunState::Zoomed, "Zoomed"},
                    {game::EGunState::ZoomingOut, "ZoomingOut"}, {game::EGunState::Reloading, "Reloading"});
