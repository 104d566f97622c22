#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
}

void BoxCollider::BuildShape(detail::ColliderState& state, const Vector3& scale) const {
    const Vector3 half = glm::abs(_size * scale) * 0.5f;
    state.kind = detail::ShapeKind::Box;
    state.halfExtents = detail::ToBullet(half);
    auto box = std::make_unique<btBoxShape>(state.halfExtents);
    // Bullet keeps the margin inside the box; a thin box needs a thinner one.
    box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    state.shape = std::move(box);
}

}  // namespace engine
