/*
 * Defines the behaviour states of an agent as fixed 32-bit integers and pairs each with a name
 * string in the macro at the end. A state added to the enum needs its own pair there too, and a
 * number of its own.
 */
#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// Behavioural state of an enemy or civilian figure. The values are fixed.
enum class EAgentState : std::int32_t {
    None = 0,
    UnawareOfSniper = 1,
    FirstShotReact = 2,
    GoingToPosition = 3,
    Shooting = 4,
    StayInFear = 5,
    Dead = 6,
    OnGetHit = 7,
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::EAgentState, {game::EAgentState::None, "None"},
                    {game::EAgentState::UnawareOfSniper, "UnawareOfSniper"},
                    {game::EAgentState::FirstShotReact, "FirstShotReact"},
                    {game::EAgentState::GoingToPosition, "GoingToPosition"},
                    {game::EAgentState::Shooting, "Shooting"}, {game::EAgentState::StayInFear, "StayInFear"},
                    {game::EAgentState::Dead, "Dead"}, {game::EAgentState::OnGetHit, "OnGetHit"});
