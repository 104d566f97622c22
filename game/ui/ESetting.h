#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// The player's settings: the on/off switches of the main menu and the settings window, the
/// two look speeds and the render quality.
enum class ESetting : std::int32_t {
    Sound = 0,            ///< the game's sound effects (a switch, on by default)
    Vibration = 1,        ///< the haptic pulse of a shot (a switch, on by default)
    InvertLook = 2,       ///< a drag up turns the view down (a switch, off by default)
    LeftHanded = 3,       ///< the fire button, the magazine and the arsenal button on the other side (a switch, off)
    LookSensitivity = 4,  ///< how fast a drag turns the view with the scope down (a multiplier)
    AimSensitivity = 5,   ///< how fast a drag turns the view with the scope up (a multiplier)
    RenderQuality = 6,    ///< how finely the 3D view is drawn (a render scale, or automatic)
    KillCam = 7,          ///< the slow-motion view that follows the bullet of the level's last kill (a switch, on)
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::ESetting, {game::ESetting::Sound, "Sound"}, {game::ESetting::Vibration, "Vibration"},
                    {game::ESetting::InvertLook, "InvertLook"}, {game::ESetting::LeftHanded, "LeftHanded"},
                    {game::ESetting::LookSensitivity, "LookSensitivity"},
                    {game::ESetting::AimSensitivity, "AimSensitivity"},
                    {game::ESetting::RenderQuality, "RenderQuality"},
                    {game::ESetting::KillCam, "KillCam"});
