#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct PhysicsActor;
}

/// Puts its object under the physics simulation: the colliders on the object and on its
/// descendants (up to the next Rigidbody) move with it as one compound shape. A dynamic
/// body is moved by gravity, forces and contacts, and the physics step writes its pose to
/// the object's transform; a kinematic body is moved only by its transform (or
/// MovePosition / MoveRotation) and pushes dynamic bodies out of its way.
class Rigidbody final : public Component {
    LONGSHOT_COMPONENT(Rigidbody)
public:
    Rigidbody();
    ~Rigidbody() override;

    /// Editor fields: mass, drag, angularDrag, useGravity, isKinematic, friction, rollingFriction.
    static void DescribeFields(FieldSet<Rigidbody>& f) {
        f.Optional("mass", &Rigidbody::_mass);
        f.Optional("drag", &Rigidbody::_drag);
        f.Optional("angularDrag", &Rigidbody::_angularDrag);
        f.Optional("useGravity", &Rigidbody::_useGravity);
        f.Optional("isKinematic", &Rigidbody::_isKinematic);
        f.Optional("friction", &Rigidbody::_friction);
        f.Optional("rollingFriction", &Rigidbody::_rollingFriction);
    }

    // --- Settings ------------------------------------------------------------------------
    /// Mass in kilograms (kept above a small positive minimum).
    float Mass() const { return _mass; }
    void SetMass(float mass);
    /// Linear drag, 1/seconds: the velocity shrinks by 1 / (1 + drag * step) each step.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    /// Angular drag, 1/seconds, read like Drag.
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);
    /// True when the world's gravity pulls the body.
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    /// Friction of the body's surfaces (default 0.6; a touching pair rubs with the product
    /// of both sides', static colliders having 0.6). Rubble uses more, to come to rest.
    float Friction() const { return _friction; }
    void SetFriction(float friction);
    /// Resistance to rolling and spinning on a surface (default 0), as a share of the load
    /// at the contact: rubble that should tip over and lie still rather than roll uses a little.
    float RollingFriction() const { return _rollingFriction; }
    void SetRollingFriction(float friction);
    /// True when the body ignores forces and follows its transform.
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool isKinematic);

    // --- Motion --------------------------------------------------------------------------
    /// Linear velocity in world units per second.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    /// Angular velocity about world axes, degrees per second.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);
    /// World position of the body (its object's origin), world units.
    Vector3 Position() const;

    /// Pushes the centre of mass; see ForceMode for units. Kinematic and inactive bodies
    /// ignore it.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// The push of an explosion of `strength` at `centre`: along the line from the centre
    /// (lowered by `upwardsModifier` world units) to the body, falling off linearly to
    /// nothing at `radius` world units, none beyond it; a radius of 0 gives the full
    /// strength at any distance.
    void AddExplosionForce(float strength, const Vector3& centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    /// Moves a kinematic body to a world position during the next physics step, so that
    /// dynamic bodies in its way are pushed.
    void MovePosition(const Vector3& position);
    /// Turns a kinematic body to a world rotation during the next physics step.
    void MoveRotation(const Quaternion& rotation);

    // --- Sleeping ------------------------------------------------------------------------
    /// Wakes a resting body so that it is simulated again.
    void WakeUp();
    /// Puts the body to rest until something touches or pushes it.
    void Sleep();
    /// True while the simulation is skipping the resting body.
    bool IsSleeping() const;

    /// Internal: the physics world's actor of this body, or nullptr while out of the world.
    detail::PhysicsActor* Actor() const { return _actor.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    float _friction = 0.6f;
    float _rollingFriction = 0.0f;
    Vector3 _velocity{0.0f};         // held while out of the world
    Vector3 _angularVelocity{0.0f};  // degrees per second, held while out of the world
    bool _hasMoveTarget = false;
    bool _hasRotateTarget = false;
    Vector3 _moveTarget{0.0f};
    Quaternion _rotateTarget = IdentityRotation();
    PhysicsWorld* _physics = nullptr;
    std::unique_ptr<detail::PhysicsActor> _actor;
};

}  // namespace engine
