#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere centred on Center(); the object's largest scale axis scales the radius.
class SphereCollider final : public Collider {
    LONGSHOT_COMPONENT(SphereCollider)
public:
    /// Editor fields: isTrigger, center, radius.
    static void DescribeFields(FieldSet<SphereCollider>& f) {
        DescribeColliderFields(f);
        f.Optional("radius", &SphereCollider::_radius);
    }

    /// Radius in world units before the object's scale.
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    void BuildShape(detail::ColliderState& state, const Vector3& scale) const override;

private:
    float _radius = 0.5f;
};

}  // namespace engine
