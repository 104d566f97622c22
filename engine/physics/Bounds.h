#pragma once

#include "engine/math/Vector.h"

namespace engine {

/// An axis-aligned box in world space.
struct Bounds {
    Vector3 min{0.0f};  ///< lowest corner, world units
    Vector3 max{0.0f};  ///< highest corner, world units

    /// The middle of the box.
    Vector3 Center() const { return (min + max) * 0.5f; }
    /// Full extent along each axis, world units.
    Vector3 Size() const { return max - min; }
    /// True when `point` lies inside or on the box.
    bool Contains(const Vector3& point) const {
        return point.x >= min.x && point.y >= min.y && point.z >= min.z && point.x <= max.x && point.y <= max.y &&
               point.z <= max.z;
    }
};

}  // namespace engine
