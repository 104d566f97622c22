#pragma once

#include "engine/math/Vector.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// What a ray cast hit. The pointers stay valid until the hit object is destroyed; keep a
/// Ref when holding on to them across frames.
struct RaycastHit {
    Vector3 point{0.0f};             ///< where the ray met the surface, world units
    Vector3 normal{0.0f};            ///< unit surface normal at the point, facing the ray
    float distance = 0.0f;           ///< from the ray's origin to the point, world units
    Collider* collider = nullptr;    ///< the collider hit
    Transform* transform = nullptr;  ///< the hit collider's body's transform, else the collider's own
    Rigidbody* rigidbody = nullptr;  ///< the body the collider belongs to, or nullptr for static ones
};

}  // namespace engine
