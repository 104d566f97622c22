#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

/// The convex hull of a set of points in its object's local space (offset by Center()).
/// Only convex shapes are supported: concave meshes collide as their hull.
class MeshCollider final : public Collider {
    LONGSHOT_COMPONENT(MeshCollider)
public:
    /// Editor fields: isTrigger, center, points.
    static void DescribeFields(FieldSet<MeshCollider>& f) {
        DescribeColliderFields(f);
        f.Optional("points", &MeshCollider::_points);
    }

    /// The points whose hull is the shape, local space, world units before scale.
    const std::vector<Vector3>& Points() const { return _points; }
    void SetPoints(std::vector<Vector3> points);

protected:
    void BuildShape(detail::ColliderState& state, const Vector3& scale) const override;

private:
    std::vector<Vector3> _points;
};

}  // namespace engine
