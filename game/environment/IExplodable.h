#pragma once

#include "engine/math/Vector.h"

namespace game {

/// Something that reacts to lying inside an explosion. Every implementation pushes rigid
/// bodies with the physics explosion force: strength `force`, centre `origin`, radius
/// `effectiveDistance`, no upward modifier, plain force mode.
class IExplodable {
public:
    virtual ~IExplodable() = default;

    /// Reacts to an explosion centred on `origin` (world units) whose force acts within
    /// `effectiveDistance` world units with strength `force`. Must not start another
    /// explosion before it returns: the explosion's collider buffer is shared.
    virtual void Explode(engine::Vector3 origin, float effectiveDistance, float force) = 0;
};

}  // namespace game
