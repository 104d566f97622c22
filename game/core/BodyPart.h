#pragma once

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace game {

/// Which part of an agent's ragdoll a collider belongs to. The values are fixed.
enum class BodyPart : std::int32_t {
    LeftLeg = 0,
    RightLeg = 1,
    Head = 2,
    Torso = 3,
};

}  // namespace game

LONGSHOT_ENUM_NAMES(game::BodyPart, {game::BodyPart::LeftLeg, "LeftLeg"}, {game::BodyPart::RightLeg, "RightLeg"},
                    {game::BodyPart::Head, "Head"}, {game::BodyPart::Torso, "Torso"});
