#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A capsule (a cylinder with half-sphere caps) centred on Center(), along one local axis.
class CapsuleCollider final : public Collider {
    LONGSHOT_COMPONENT(CapsuleCollider)
public:
    /// Editor fields: isTrigger, center, radius, height, direction.
    static void DescribeFields(FieldSet<CapsuleCollider>& f) {
        DescribeColliderFields(f);
        f.Optional("radius", &CapsuleCollider::_radius);
        f.Optional("height", &CapsuleCollider::_height);
        f.Optional("direction", &CapsuleCollider::_direction);
    }

    /// Radius of the caps and the cylinder, world units before the object's scale.
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    /// Full length including both caps, world units before scale (never less than 2 radii).
    float Height() const { return _height; }
    void SetHeight(float height);
    /// The local axis the capsule runs along: 0 = x, 1 = y, 2 = z.
    int Direction() const { return _direction; }
    void SetDirection(int axis);

protected:
    void BuildShape(detail::ColliderState& state, const Vector3& scale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace engine
