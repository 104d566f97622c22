#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A box in its object's local space, centred on Center().
class BoxCollider final : public Collider {
    LONGSHOT_COMPONENT(BoxCollider)
public:
    /// Editor fields: isTrigger, center, size.
    static void DescribeFields(FieldSet<BoxCollider>& f) {
        DescribeColliderFields(f);
        f.Optional("size", &BoxCollider::_size);
    }

    /// Full extent along each local axis, world units before the object's scale.
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size);

protected:
    void BuildShape(detail::ColliderState& state, const Vector3& scale) const override;

private:
    Vector3 _size{1.0f};
};

}  // namespace engine
