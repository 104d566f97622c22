#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// The rifles. The values are stored in saved progress and must not be renumbered.
enum class EWeapon : std::int32_t {
    None = 0,
    SniperRifle_1 = 1,
    SniperRifle_2 = 2,
    SniperRifle_3 = 3,
};

/// Number of EWeapon values, None included.
inline constexpr int EWeaponCount = 4;

}  // namespace game

LONGSHOT_ENUM_NAMES(game::EWeapon, {game::EWeapon::None, "None"}, {game::EWeapon::SniperRifle_1, "SniperRifle_1"},
                    {game::EWeapon::SniperRifle_2, "SniperRifle_2"}, {game::EWeapon::SniperRifle_3, "SniperRifle_3"});
