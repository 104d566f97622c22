#pragma once

#include <limits>
#include <optional>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

/// Queries on the current world's physics, for code that has no world at hand.
class Physics {
public:
    /// The current world's physics (made on first use).
    static PhysicsWorld& Current();
    /// PhysicsWorld::Raycast on the current world.
    static std::optional<RaycastHit> Raycast(const Ray& ray,
                                             float maxDistance = std::numeric_limits<float>::infinity(),
                                             int layerMask = PhysicsLayers::AllLayers,
                                             QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Current().Raycast(ray, maxDistance, layerMask, triggers);
    }
    /// PhysicsWorld::Raycast with an out-parameter on the current world.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = PhysicsLayers::AllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Current().Raycast(ray, hit, maxDistance, layerMask, triggers);
    }
    /// PhysicsWorld::OverlapSphereNonAlloc on the current world.
    static int OverlapSphereNonAlloc(const Vector3& centre, float radius, Collider** results, int bufferSize,
                                     int layerMask = PhysicsLayers::AllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Current().OverlapSphereNonAlloc(centre, radius, results, bufferSize, layerMask, triggers);
    }
};

}  // namespace engine
