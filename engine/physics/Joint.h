#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct JointFrames;
struct JointState;
}  // namespace detail

/// Base of the joints that hold two bodies together (a ragdoll's bones): it sits on the
/// object of one body and names the other as its connected body. The joint's frame is at
/// `anchor` in its own object's local space, its main axis along `axis`; where the
/// connected body meets that frame is taken from how the two bodies lie when the joint
/// connects, so a ragdoll holds together in the pose it was activated in.
///
/// The joint connects in the first physics step in which it is enabled and active and both
/// bodies are in the simulation, and lets go when either leaves it (the joint connects again
/// once both are back). The two bodies it holds do not collide with each other.
class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    // --- Settings ------------------------------------------------------------------------
    /// The other body, or empty to hold this body to the world where it lies.
    const Ref<Rigidbody>& ConnectedBody() const { return _connectedBody; }
    void SetConnectedBody(Rigidbody* body);
    /// The joint's centre in its own object's local space (scaled by the object).
    const Vector3& Anchor() const { return _anchor; }
    void SetAnchor(const Vector3& anchor);
    /// The joint's main axis in its own object's local space: the hinge's axis, the
    /// twist axis of a cone-twist joint.
    const Vector3& Axis() const { return _axis; }
    void SetAxis(const Vector3& axis);

    // --- State ---------------------------------------------------------------------------
    /// True while the joint holds its bodies in the simulation.
    bool IsConnected() const;
    /// The body on the joint's own object, or nullptr.
    Rigidbody* OwnBody() const;

    /// Internal: the physics world's view of this joint.
    detail::JointState& State() const { return *_state; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    /// Declares the fields every joint has ("connectedBody", "anchor", "axis").
    template <class C>
    static void DescribeJointFields(FieldSet<C>& f) {
        f.template Optional<Ref<Rigidbody>>("connectedBody", &C::_connectedBody);
        f.template Optional<Vector3>("anchor", &C::_anchor);
        f.template Optional<Vector3>("axis", &C::_axis);
    }
    /// Makes the Bullet constraint between the two bodies at the given frames.
    virtual void BuildConstraint(detail::JointFrames& frames) const = 0;
    /// Puts changed limits into effect (reconnects when connected).
    void SettingsChanged();

    Ref<Rigidbody> _connectedBody;
    Vector3 _anchor{0.0f};
    Vector3 _axis{1.0f, 0.0f, 0.0f};

private:
    friend class PhysicsWorld;
    PhysicsWorld* _physics = nullptr;
    std::unique_ptr<detail::JointState> _state;
};

}  // namespace engine
