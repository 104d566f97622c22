#include "engine/physics/ConvexHullCollider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

void ConvexHullCollider::SetHull(std::shared_ptr<const ConvexHull> hull) {
    _hull = std::move(hull);
    ShapeChanged();
}

void ConvexHullCollider::BuildShape(detail::ColliderState& state, const Vector3& scale) const {
    auto shape = std::make_unique<btConvexHullShape>();
    if (_hull) {
        for (const Vector3& p : _hull->Points()) shape->addPoint(detail::ToBullet(p * scale), false);
    } else {
        shape->addPoint(btVector3(0, 0, 0), false);
    }
    shape->recalcLocalAabb();
    // Bullet grows hulls by their margin; keep it small so that pieces cut from one solid
    // rest against each other as cut.
    shape->setMargin(0.005f);
    state.kind = detail::ShapeKind::Hull;
    state.shape = std::move(shape);
}

}  // namespace engine
