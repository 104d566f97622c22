/*
 * Keeps a collider's place in the physics world in step with its component life and settings.
 * Enabling adds it to the PhysicsWorld module and disabling removes it; ColliderState holds the
 * world and actor that the other methods check. A setting changed outside the world is just
 * stored.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::Collider() : Component(Kind::Collider), _state(std::make_unique<detail::ColliderState>()) {}

Collider::~Collider() {
    // Runs while _state is still alive, as members are destroyed after this body.
    if (_state->actor != nullptr && _state->world != nullptr) _state->world->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    ShapeChanged();
}

void Collider::SetQueryOnly(bool queryOnly) {
    if (_queryOnly == queryOnly) return;
    _queryOnly = queryOnly;
    ShapeChanged();
}

// Unlike the two flags, an equal value is not filtered out, so every call in the world re-enters
// it.
void Collider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const { return Owner().GetComponentInParent<Rigidbody>(true); }

bool Collider::IsInPhysicsWorld() const { return _state->actor != nullptr; }

Bounds Collider::WorldBounds() const {
    const detail::ColliderState& s = *_state;
    if (s.actor == nullptr) {
        const Vector3 p = GetTransform().Position();
        return Bounds{p, p};
    }
    // Body pose times the child's place in the compound: an unrotated body at x = 10 with the
    // child at x = 2 gives x = 12.
    const btTransform pose = s.actor->body->getWorldTransform() * s.actor->compound->getChildTransform(s.childIndex);
    btVector3 mn, mx;
    s.shape->getAabb(pose, mn, mx);
    return Bounds{detail::FromBullet(mn), detail::FromBullet(mx)};
}

void Collider::OnEnable() { GetWorld().GetModule<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (_state->world != nullptr) _state->world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (_state->actor == nullptr || _state->world == nullptr) return;
    PhysicsWorld& world = *_state->world;
    world.RemoveCollider(*this);
    world.AddCollider(*this);
}

}  // namespace engine
