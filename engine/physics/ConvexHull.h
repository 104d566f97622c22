#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Vector.h"

namespace engine {

/// The corner points of a convex solid, in its object's local space: the shape of a
/// ConvexHullCollider. As content it is read from a mesh file (content/meshes/), from its
/// "hull" list of numbers (x, y, z after one another) or, without one, from its "positions".
class ConvexHull {
public:
    /// A hull of `points`.
    explicit ConvexHull(std::vector<Vector3> points) : _points(std::move(points)) {}

    /// Reads a mesh file's hull; throws std::invalid_argument naming `where` on bad input.
    static ConvexHull FromJson(const nlohmann::json& file, const std::string& where);

    /// The corner points, world units before the object's scale.
    const std::vector<Vector3>& Points() const { return _points; }

private:
    std::vector<Vector3> _points;
};

}  // namespace engine
