#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// Why the game stands still.
enum class EPauseReason : std::int32_t {
    Player = 0,    ///< the pause window: the pause button, the back key, the window losing focus
    Hidden = 1,    ///< the window is minimised or the page is hidden
    Portrait = 2,  ///< the device is held upright (the turn-the-device panel)
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::EPauseReason, {game::EPauseReason::Player, "Player"}, {game::EPauseReason::Hidden, "Hidden"},
                    {game::EPauseReason::Portrait, "Portrait"});
