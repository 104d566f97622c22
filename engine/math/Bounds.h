#pragma once

#include <span>

#include "engine/math/Vector.h"

namespace engine {

/// An axis-aligned box, world units: what a mesh, a renderer or a collider occupies, for culling,
/// picking and tests. A box with min == max is a single point.
struct Bounds {
    Vector3 min{0.0f};  ///< smallest x, y and z of the box
    Vector3 max{0.0f};  ///< largest x, y and z of the box

    /// The box from its centre and full size.
    static Bounds FromCenterAndSize(const Vector3& center, const Vector3& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    /// The smallest box holding every point; a point box at the origin when there is none.
    static Bounds Enclosing(std::span<const Vector3> points) {
        if (points.empty()) return {};
        Bounds bounds{points.front(), points.front()};
        for (const Vector3& point : points) bounds.Encapsulate(point);
        return bounds;
    }

    /// The middle point.
    Vector3 Center() const { return (min + max) * 0.5f; }
    /// Full width, height and depth.
    Vector3 Size() const { return max - min; }
    /// Half the size: from the centre to the max corner.
    Vector3 Extents() const { return (max - min) * 0.5f; }
    /// True when `point` lies inside or on the box.
    bool Contains(const Vector3& point) const {
        return point.x >= min.x && point.y >= min.y && point.z >= min.z && point.x <= max.x && point.y <= max.y &&
               point.z <= max.z;
    }
    /// Grows the box to hold `point`.
    void Encapsulate(const Vector3& point) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
