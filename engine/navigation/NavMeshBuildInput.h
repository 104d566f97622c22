#pragma once

#include <vector>

#include "engine/math/Vector.h"
#include "engine/navigation/NavMeshSourceKind.h"

namespace engine {

/// The level geometry a navigation mesh is built from, in world space: a plain snapshot
/// that owns its data and refers to no scene object, so a build can run on it off the main
/// thread while the scene goes on changing.
struct NavMeshBuildInput {
    /// A carved volume: a prism over a convex outline on the ground plane.
    struct Obstacle {
        /// Convex outline in world space (y is ignored), in order around the outline.
        std::vector<Vector3> outline;
        /// Lowest point of the volume, world units.
        float minY = 0.0f;
        /// Highest point of the volume, world units.
        float maxY = 0.0f;
    };

    /// Triangle corners, world units.
    std::vector<Vector3> vertices;
    /// Corners of ground triangles, three indices into `vertices` each. A triangle is ground
    /// where cross(b - a, c - a) points up (and not steeper than the slope limit).
    std::vector<int> walkableTriangles;
    /// Corners of obstacle triangles: solid geometry nothing walks on.
    std::vector<int> obstacleTriangles;
    /// Volumes carved out of the ground.
    std::vector<Obstacle> obstacles;

    /// Adds a box of the given kind whose eight corners are `corners`, indexed by bits
    /// (x: 1, y: 2, z: 4) of the box's local axes, in world space.
    void AddBox(const Vector3 (&corners)[8], NavMeshSourceKind kind);
    /// Adds triangles (world-space corners, three indices each) of the given kind. An
    /// obstacle's volume is the prism over the outline of its corners.
    void AddTriangles(const std::vector<Vector3>& corners, const std::vector<int>& indices, NavMeshSourceKind kind);
    /// True when there is no ground to build on.
    bool Empty() const { return walkableTriangles.empty(); }
};

}  // namespace engine
