#pragma once

#include "engine/math/Vector.h"

namespace engine {

/// Told by the physics world about every explosion (PhysicsWorld::Explosion).
class IExplosionListener {
public:
    virtual ~IExplosionListener() = default;
    /// An explosion of `strength` at `centre` reaching `radius` world units (0: any distance).
    virtual void OnExplosion(float strength, const Vector3& centre, float radius) = 0;
};

}  // namespace engine
