#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

void MeshCollider::SetPoints(std::vector<Vector3> points) {
    _points = std::move(points);
    ShapeChanged();
}

void MeshCollider::BuildShape(detail::ColliderState& state, const Vector3& scale) const {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vector3& p : _points) hull->addPoint(detail::ToBullet(p * scale), false);
    if (_points.empty()) hull->addPoint(btVector3(0, 0, 0), false);
    hull->recalcLocalAabb();
    // Bullet grows hulls by their margin; keep it small so the hull is nearly exact.
    hull->setMargin(0.01f);
    state.kind = detail::ShapeKind::Hull;
    state.shape = std::move(hull);
}

}  // namespace engine
