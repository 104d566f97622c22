#pragma once

#include "engine/math/Vector.h"

namespace game {

/// Where a fragment started: its world position and rotation, recorded by a warm-up so the
/// fragment can be put back exactly there.
struct StartPartData {
    /// World position, world units.
    engine::Vector3 position{0.0f};
    /// World rotation.
    engine::Quaternion rotation = engine::IdentityRotation();
};

}  // namespace game
