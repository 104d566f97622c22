#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// Keys of the sound table, grouped by tens. The values are fixed.
enum class ESound : std::int32_t {
    None = 0,
    Shot1 = 1,
    Shot2 = 2,
    BulletHit1 = 11,
    EnemyHurt1 = 21,
    EnemyHurt2 = 22,
    PlayerKilled = 31,
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::ESound, {game::ESound::None, "None"}, {game::ESound::Shot1, "Shot1"},
                    {game::ESound::Shot2, "Shot2"}, {game::ESound::BulletHit1, "BulletHit1"},
                    {game::ESound::EnemyHurt1, "EnemyHurt1"}, {game::ESound::EnemyHurt2, "EnemyHurt2"},
                    {game::ESound::PlayerKilled, "PlayerKilled"});
