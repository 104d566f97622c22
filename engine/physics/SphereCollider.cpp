/*
 * Turns a radius and the object's scale into a Bullet sphere.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void SphereCollider::BuildShape(detail::ColliderState& state, const Vector3& scale) const {
    state.kind = detail::ShapeKind::Sphere;
    // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2) gives
    // 1.5.
    state.radius = std::abs(_radius) * std::max({scale.x, scale.y, scale.z});
    state.shape = std::make_unique<btSphereShape>(state.radius);
}

}  // namespace engine
