#pragma once

#include "engine/physics/Collision.h"

namespace engine {

/// Implemented by a component that wants to hear when its object's colliders start touching
/// another collider. Components on a collider's own object and on the object of the body
/// the collider belongs to are told, once per start of contact. Triggers never collide.
class ICollisionHandler {
public:
    virtual ~ICollisionHandler() = default;
    /// Two non-trigger colliders began touching during the last physics step.
    virtual void OnCollisionEnter(const Collision& collision) = 0;
};

}  // namespace engine
