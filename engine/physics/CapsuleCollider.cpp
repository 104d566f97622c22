/*
 * Turns a radius, a full height and a local axis into a Bullet capsule. The setters store their
 * value and call ShapeChanged, and BuildShape derives the scaled sizes from the fields afresh each
 * time it runs.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <stdexcept>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) throw std::out_of_range("a capsule's direction is 0 (x), 1 (y) or 2 (z)");
    _direction = axis;
    ShapeChanged();
}

void CapsuleCollider::BuildShape(detail::ColliderState& state, const Vector3& scale) const {
    // Loading writes the direction field without SetDirection's range check, so the axis is
    // clamped again before it indexes `scale`.
    const int axis = std::clamp(_direction, 0, 2);
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const float radius = std::abs(_radius) * std::max(scale[u], scale[v]);
    // A height below two radii is raised to a sphere: radius 0.5 and height 0.6 give height 1 and
    // no segment.
    const float height = std::max(std::abs(_height) * scale[axis], 2.0f * radius);
    state.kind = detail::ShapeKind::Capsule;
    state.axis = axis;
    state.radius = radius;
    state.halfSegment = 0.5f * height - radius;
    const float segment = 2.0f * state.halfSegment;
    if (axis == 0) {
        state.shape = std::make_unique<btCapsuleShapeX>(radius, segment);
    } else if (axis == 1) {
        state.shape = std::make_unique<btCapsuleShape>(radius, segment);
    } else {
        state.shape = std::make_unique<btCapsuleShapeZ>(radius, segment);
    }
}

}  // namespace engine
