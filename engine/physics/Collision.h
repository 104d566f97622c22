#pragma once

#include "engine/math/Vector.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// One collision as told to one of the two sides: everything is about the other side,
/// seen from this one.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    Rigidbody* rigidbody = nullptr;    ///< the other collider's body, or nullptr for a static one
    Transform* transform = nullptr;    ///< the other body's transform, else the other collider's own
    Collider* thisCollider = nullptr;  ///< this side's collider that was touched
    Vector3 point{0.0f};               ///< a contact point, world units
    Vector3 normal{0.0f};              ///< unit contact normal, pointing from the other collider towards this one
    Vector3 relativeVelocity{0.0f};    ///< other side's velocity minus this side's just before the touch, units/s
};

}  // namespace engine
