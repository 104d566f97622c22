#pragma once

namespace engine {

/// Whether a ray cast or overlap query reports trigger colliders.
enum class QueryTriggers {
    UseGlobal,  ///< as PhysicsWorld::QueriesHitTriggers says (true unless changed)
    Ignore,     ///< triggers are passed through
    Collide,    ///< triggers are reported like any other collider
};

}  // namespace engine
