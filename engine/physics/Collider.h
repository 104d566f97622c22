#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/math/Bounds.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderState;
}

/// Base of every collider: a shape on a scene object that rays, overlaps and bodies meet.
/// The collider's layer is its object's Layer(). A collider belongs to the Rigidbody on its
/// own object or its nearest ancestor (the colliders of a body form one compound shape);
/// without one it is static and follows its transform. It takes part in physics while it
/// is enabled and its object active; a trigger is found by queries but never collides.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // --- Settings ------------------------------------------------------------------------
    /// True for a trigger: queries may find it, bodies pass through it.
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);
    /// True for a collider that rays and overlaps meet like a solid one but that no body
    /// ever collides with (an intact building's outline, which its own fragments fall
    /// through). Only a collider without a body can be query-only.
    bool IsQueryOnly() const { return _queryOnly; }
    void SetQueryOnly(bool queryOnly);
    /// Centre of the shape in the object's local space (scaled by the object), world units.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);

    // --- State ---------------------------------------------------------------------------
    /// The Rigidbody on this object or its nearest ancestor, or nullptr.
    Rigidbody* AttachedRigidbody() const;
    /// The world-space box around the shape; an empty box at the object's position while
    /// the collider is out of the physics world.
    Bounds WorldBounds() const;
    /// True while the collider is part of the physics world (enabled and active).
    bool IsInPhysicsWorld() const;

    /// Internal: the physics world's view of this collider.
    detail::ColliderState& State() const { return *_state; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    /// Declares the fields every collider has ("isTrigger", "queryOnly", "center").
    template <class C>
    static void DescribeColliderFields(FieldSet<C>& f) {
        f.template Optional<bool>("isTrigger", &C::_isTrigger);
        f.template Optional<bool>("queryOnly", &C::_queryOnly);
        f.template Optional<Vector3>("center", &C::_center);
    }
    /// Builds the shape into the collider's state for an object of world scale `scale`.
    virtual void BuildShape(detail::ColliderState& state, const Vector3& scale) const = 0;
    /// Puts a changed shape into effect (re-enters the physics world when in it).
    void ShapeChanged();

    bool _isTrigger = false;
    bool _queryOnly = false;
    Vector3 _center{0.0f};

private:
    friend class PhysicsWorld;
    std::unique_ptr<detail::ColliderState> _state;
};

}  // namespace engine
