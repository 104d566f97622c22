#pragma once

#include "engine/math/Vector.h"

namespace engine {

/// A half-line in world space.
struct Ray {
    Vector3 origin{0.0f};                ///< start point, world units
    Vector3 direction{0.0f, 0.0f, 1.0f}; ///< unit direction

    /// The point `distance` world units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
