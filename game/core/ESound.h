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
    BulletHitMetal = 12,  ///< a bullet striking steel (barrels, containers, tanks)
    EnemyHurt1 = 21,
    EnemyHurt2 = 22,
    PlayerKilled = 31,
    PlayerHurt = 32,      ///< an enemy bullet strikes the player
    Explosion = 41,       ///< a barrel goes up
    Reload = 51,          ///< the rifle takes a fresh magazine
    ZoomIn = 52,          ///< the scope comes up
    ZoomOut = 53,         ///< the scope comes down
    Button = 61,          ///< a button of a window or menu is pressed
    RewardCount = 62,     ///< one tick of the victory window's coin count
    Unlock = 63,          ///< a new rifle is earned
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::ESound, {game::ESound::None, "None"}, {game::ESound::Shot1, "Shot1"},
                    {game::ESound::Shot2, "Shot2"}, {game::ESound::BulletHit1, "BulletHit1"},
                    {game::ESound::EnemyHurt1, "EnemyHurt1"}, {game::ESound::EnemyHurt2, "EnemyHurt2"},
                    {game::ESound::PlayerKilled, "PlayerKilled"}, {game::ESound::BulletHitMetal, "BulletHitMetal"},
                    {game::ESound::PlayerHurt, "PlayerHurt"}, {game::ESound::Explosion, "Explosion"},
                    {game::ESound::Reload, "Reload"}, {game::ESound::ZoomIn, "ZoomIn"}, {game::ESound::ZoomOut, "ZoomOut"},
                    {game::ESound::Button, "Button"}, {game::ESound::RewardCount, "RewardCount"},
                    {game::ESound::Unlock, "Unlock"});
