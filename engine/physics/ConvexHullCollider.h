#pragma once

#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/ConvexHull.h"

namespace engine {

/// A convex solid given by a hull asset (the corner points of a fragment's mesh, say),
/// in its object's local space offset by Center() and scaled with the object.
class ConvexHullCollider final : public Collider {
    LONGSHOT_COMPONENT(ConvexHullCollider)
public:
    /// Editor fields: isTrigger, queryOnly, center, hull (the path of a mesh file).
    static void DescribeFields(FieldSet<ConvexHullCollider>& f) {
        DescribeColliderFields(f);
        f.Field("hull", &ConvexHullCollider::_hull);
    }

    /// The hull, or nullptr (a point-sized shape) before one is set.
    const std::shared_ptr<const ConvexHull>& Hull() const { return _hull; }
    void SetHull(std::shared_ptr<const ConvexHull> hull);

protected:
    void BuildShape(detail::ColliderState& state, const Vector3& scale) const override;

private:
    std::shared_ptr<const ConvexHull> _hull;
};

}  // namespace engine
