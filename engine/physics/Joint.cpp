/*
 * Ties a joint to the physics world: enabling registers it, disabling or destroying removes it,
 * and each setter stores its value, then drops the constraint so a step can build a new one.
 */
#include "engine/physics/Joint.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::Joint() : _state(std::make_unique<detail::JointState>()) {}

Joint::~Joint() {
    // OnDisable leaves _physics set, so RemoveJoint can be called here for a joint already
    // removed.
    if (_physics != nullptr) _physics->RemoveJoint(*this);
}

void Joint::OnEnable() {
    _physics = &GetWorld().GetModule<PhysicsWorld>();
    _physics->AddJoint(*this);
}

void Joint::OnDisable() {
    if (_physics != nullptr) _physics->RemoveJoint(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    _connectedBody.Reset(body);
    SettingsChanged();
}

void Joint::SetAnchor(const Vector3& anchor) {
    _anchor = anchor;
    SettingsChanged();
}

void Joint::SetAxis(const Vector3& axis) {
    _axis = axis;
    SettingsChanged();
}

void Joint::SettingsChanged() {
    // A connected joint is rebuilt from the bodies' present poses in the next step.
    if (_physics != nullptr) _physics->DisconnectJoint(*this);
}

bool Joint::IsConnected() const { return _state->constraint != nullptr; }

Rigidbody* Joint::OwnBody() const { return GetComponent<Rigidbody>(); }

}  // namespace engine
