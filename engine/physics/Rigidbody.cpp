/*
 * Gives a game object a mass, velocities and pushes by forwarding them to its Bullet body. The
 * object's actor is the switch for nearly everything here: without one, settings and velocities
 * are only kept in fields and forces are dropped; with one, setters store the value and then pass
 * it to the physics world or to Bullet. Calls that should set a body moving wake it through the
 * world first, then change the Bullet body, then activate it. Kinematic bodies ignore forces and
 * Sleep, and move through targets left for the next step.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
constexpr float SmallestMass = 1e-4f;  // kilograms; Bullet reads mass 0 as static
}

Rigidbody::Rigidbody() : Component(Kind::Rigidbody) {}

// Takes out a body that still has an actor, before the actor is freed along with the members.
Rigidbody::~Rigidbody() {
    if (_actor && _physics != nullptr) _physics->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    // Set before AddBody because the setters check only _actor and then use _physics unchecked.
    _physics = &GetWorld().GetModule<PhysicsWorld>();
    _physics->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (_physics != nullptr) _physics->RemoveBody(*this);
}

// --- Settings -------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
    // A mass of 0 or less becomes 0.0001, so a dynamic body is never taken for a static one.
    _mass = std::max(mass, SmallestMass);
    if (_actor) _physics->BodySettingsChanged(*this);
}

void Rigidbody::SetDrag(float drag) {
    _drag = std::max(drag, 0.0f);
    if (_actor) _physics->BodySettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    _angularDrag = std::max(angularDrag, 0.0f);
    if (_actor) _physics->BodySettingsChanged(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    if (_actor) _physics->BodySettingsChanged(*this);
}

void Rigidbody::SetFriction(float friction) {
    _friction = std::max(friction, 0.0f);
    if (_actor) _physics->BodySettingsChanged(*this);
}

void Rigidbody::SetRollingFriction(float friction) {
    _rollingFriction = std::max(friction, 0.0f);
    if (_actor) _physics->BodySettingsChanged(*this);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    // Setting the same value again must not count as a settings change.
    if (_isKinematic == isKinematic) return;
    _isKinematic = isKinematic;
    if (_actor) _physics->BodySettingsChanged(*this);
}

// --- Motion ---------------------------------------------------------------------------------

Vector3 Rigidbody::Velocity() const {
    return _actor ? detail::FromBullet(_actor->body->getLinearVelocity()) : _velocity;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    _velocity = velocity;
    if (!_actor) return;
    // A zero velocity skips both wake-ups, so stopping a resting body leaves it at rest.
    if (velocity != Vector3(0.0f)) _physics->Wake(*this);
    _actor->body->setLinearVelocity(detail::ToBullet(velocity));
    if (velocity != Vector3(0.0f)) _actor->body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const {
    // Bullet works in radians per second, this class in degrees: 180 here is about 3.14 there.
    return _actor ? glm::degrees(detail::FromBullet(_actor->body->getAngularVelocity())) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    _angularVelocity = degreesPerSecond;
    if (!_actor) return;
    if (degreesPerSecond != Vector3(0.0f)) _physics->Wake(*this);
    _actor->body->setAngularVelocity(detail::ToBullet(glm::radians(degreesPerSecond)));
    if (degreesPerSecond != Vector3(0.0f)) _actor->body->activate(true);
}

Vector3 Rigidbody::Position() const {
    return _actor ? detail::FromBullet(_actor->body->getWorldTransform().getOrigin()) : GetTransform().Position();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!_actor || _isKinematic) return;
    // Comes before the push, since a settled body stands in the simulation as a static one, which
    // forces cannot move.
    _physics->Wake(*this);
    btRigidBody& body = *_actor->body;
    const btVector3 f = detail::ToBullet(force);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides forces by mass, so multiplying first cancels it: an acceleration of 3
            // on a 2 kg body is applied as a force of 6.
            body.applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + f);
            break;
    }
    // Bullet's force and velocity calls do not rouse a sleeping body by themselves.
    body.activate(true);
}

void Rigidbody::AddExplosionForce(float strength, const Vector3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!_actor || _isKinematic) return;
    const Vector3 position = Position();
    const float distance = glm::length(position - centre);
    if (radius > 0.0f && distance > radius) return;
    // Uses the distance to the real centre, not the lowered one: strength 100, radius 10 and
    // distance 4 give 0.6, a push of 60.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Lowering the centre tilts the push upwards without changing its strength.
    Vector3 direction = position - (centre - Axis::Up * upwardsModifier);
    const float length = glm::length(direction);
    // A body right at the lowered centre has no direction to normalise, so it goes straight up.
    direction = length > 1e-6f ? direction / length : Axis::Up;
    AddForce(direction * (strength * falloff), mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
    _moveTarget = position;
    _hasMoveTarget = true;
    if (_actor) _physics->Wake(*this);  // a settled body is out of the step's body loop
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    _rotateTarget = rotation;
    _hasRotateTarget = true;
    if (_actor) _physics->Wake(*this);
}

// --- Sleeping -------------------------------------------------------------------------------

void Rigidbody::WakeUp() {
    if (!_actor) return;
    _physics->Wake(*this);
    _actor->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!_actor || _isKinematic) return;
    // Cleared so that the body does not resume its old motion when woken.
    _actor->body->setLinearVelocity(btVector3(0, 0, 0));
    _actor->body->setAngularVelocity(btVector3(0, 0, 0));
    _actor->body->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const { return _actor && _actor->body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace engine
