#pragma once

#include <array>
#include <span>

#include "engine/math/Vector.h"

namespace engine {
class Collider;
class SceneObject;
}

namespace game {

/// Starts explosions: calls every explodable whose collider lies inside a sphere.
class ExplosionExecutor {
public:
    ExplosionExecutor() = delete;

    /// How many colliders one explosion can reach; the rest are ignored.
    static constexpr int BufferSize = 200;

    /// Calls IExplodable::Explode(origin, radius, force) once for each collider on the
    /// layers "Building", "Default" and "ExplosionDetection" inside the sphere of centre
    /// `origin` and `radius` world units that has an explodable on its object or an
    /// ancestor, then tells the physics world (PhysicsWorld::Explosion), so that pieces
    /// destruction kits hold at rest are reached too. Allocates nothing in a level without
    /// kits.
    static void Explode(engine::Vector3 origin, float force, float radius);
    /// The same, naming what went off (`source`, for the report below).
    static void Explode(engine::Vector3 origin, float force, float radius, const engine::SceneObject* source);

    /// What one explosion did, for tools outside the game (the event trace).
    struct Report {
        engine::Vector3 origin{0.0f};
        float force = 0.0f;
        float radius = 0.0f;
        const engine::SceneObject* source = nullptr;         ///< what went off, when known
        std::span<const engine::SceneObject* const> reached;  ///< each explodable called, in call order
    };
    /// Called after every explosion; an empty function (the default) stops it. Returns the
    /// previous one. Without one, explosions still allocate nothing.
    using Listener = void (*)(const Report& report);
    static Listener SetListener(Listener listener);

    /// The output buffer of the sphere query, shared by every explosion.
    static std::array<engine::Collider*, BufferSize>& OverlapSphereResult();

private:
    static int ExplosionMask();
};

}  // namespace game
