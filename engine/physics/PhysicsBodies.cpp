// Colliders, bodies and joints entering and leaving the simulation: each collider or body is
// one Bullet rigid body (an actor) with a compound shape, a body's compound gathering the
// colliders below it, so one code path serves static colliders, triggers and bodies.
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsPasses.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Clock.h"

namespace engine {
namespace detail {

namespace {

// Bullet damps by (1 - d)^dt; bodies here shrink their velocity by 1 / (1 + drag dt) per step.
float DampingFor(float drag) {
    const float dt = Clock::FixedDeltaTime;
    if (drag <= 0.0f) return 0.0f;
    const float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

void SetPoseFromOwner(PhysicsActor& actor) {
    const Transform& t = actor.owner->GetTransform();
    actor.syncedPosition = t.Position();
    actor.syncedRotation = t.Rotation();
    const btTransform pose(ToBullet(actor.syncedRotation), ToBullet(actor.syncedPosition));
    actor.body->setWorldTransform(pose);
    actor.body->setInterpolationWorldTransform(pose);
}

}  // namespace

std::unique_ptr<PhysicsActor> MakeActor(detail::PhysicsEngine& engine, SceneObject& owner, Rigidbody* rigidbody,
                                        bool trigger) {
    std::unique_ptr<PhysicsActor> actor = engine.TakeSpareActor();
    actor->owner = &owner;
    actor->rigidbody = rigidbody;
    actor->trigger = trigger;
    // Small compounds are walked child by child; no tree is needed.
    if (!actor->compound) actor->compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, actor->compound.get());
    info.m_friction = 0.6f;
    // Bodies creeping slower than about 0.1 units/s (or 0.1 rad/s) are damped hard, so that
    // piles of rubble and fallen ragdolls stop creeping and fall asleep within seconds.
    info.m_additionalDamping = true;
    actor->body = engine.bodyPool.Make(info);
    actor->body->setUserPointer(actor.get());
    if (trigger) actor->body->setCollisionFlags(actor->body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    SetPoseFromOwner(*actor);
    return actor;
}

// Mass, kinematic flag, gravity and damping of a body's actor, from its component.
void ApplyBodySettings(PhysicsActor& actor, const btVector3& gravity) {
    const Rigidbody& rb = *actor.rigidbody;
    btRigidBody& body = *actor.body;
    int flags = body.getCollisionFlags();
    if (rb.IsKinematic()) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        // Awake, and asleep once it has stood still for a while like any body, so that a
        // held piece does not keep the debris touching it awake; moving it wakes it.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
    } else {
        const float mass = rb.Mass();
        btVector3 inertia(0, 0, 0);
        if (actor.compound->getNumChildShapes() > 0) {
            actor.compound->calculateLocalInertia(mass, inertia);
        } else {
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a half-unit ball
        }
        body.setCollisionFlags(flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        body.setMassProps(mass, inertia);
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    if (rb.UseGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(gravity);
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(DampingFor(rb.Drag()), DampingFor(rb.AngularDrag()));
    body.setFriction(rb.Friction());
    body.setRollingFriction(rb.RollingFriction());
    body.setSpinningFriction(rb.RollingFriction());

    // Fast small bodies (bullets) would pass through thin walls in one step.
    if (!rb.IsKinematic() && actor.compound->getNumChildShapes() > 0) {
        btVector3 mn, mx;
        actor.compound->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 extent = mx - mn;
        const float smallest = std::min({extent.x(), extent.y(), extent.z()});
        body.setCcdMotionThreshold(0.5f * smallest);
        body.setCcdSweptSphereRadius(0.2f * smallest);
    }
}

// The nearest enabled body in the world that a collider belongs to.
Rigidbody* SimulatedBodyOf(const Collider& collider) {
    for (const SceneObject* o = &collider.Owner(); o != nullptr; o = o->Parent()) {
        for (const auto& component : o->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(component.get());
            if (rb != nullptr && rb->Actor() != nullptr) return rb;
        }
    }
    return nullptr;
}

void AddToWorld(detail::PhysicsEngine& engine, PhysicsActor& actor) {
    int group = btBroadphaseProxy::StaticFilter;
    int mask = btBroadphaseProxy::DefaultFilter;
    actor.kinematic = actor.rigidbody != nullptr && actor.rigidbody->IsKinematic();
    if (actor.trigger) {
        group = TriggerGroup;  // queries find it; no pair is ever made with it
        mask = 0;
    } else if (actor.queryOnly) {
        mask = 0;  // solid to queries, never paired with a body
    } else if (actor.rigidbody != nullptr && actor.kinematic) {
        group = btBroadphaseProxy::KinematicFilter;
    } else if (actor.settled) {
        // Stands as a static collider: moving bodies still meet it (and wake it).
    } else if (actor.rigidbody != nullptr) {
        group = btBroadphaseProxy::DefaultFilter;
        mask = btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter;
    }
    actor.addedStatic = actor.body->isStaticObject();  // what Bullet's addRigidBody goes by
    engine.world.addRigidBody(actor.body.get(), group, mask);
    ++engine.addedSinceStep;
    actor.registryIndex = static_cast<int>(engine.actors.size());
    engine.actors.push_back(&actor);
    if (actor.rigidbody != nullptr && !actor.settled) {
        actor.bodyIndex = static_cast<int>(engine.bodies.size());
        engine.bodies.push_back(&actor);
    } else {
        // Placed already; from now on only a change to the owner's placement is synced (a
        // settled body, standing as a static one, like a static collider).
        actor.owner->GetTransform().Watch(engine.changed);
        actor.watched = true;
    }
}

void RemoveFromWorld(detail::PhysicsEngine& engine, PhysicsActor& actor) {
    if (actor.registryIndex < 0) return;
    // Bullet's removeRigidBody searches its list of moving bodies from the start, for static
    // ones too, which were never in it: those leave through the collision world instead, so
    // that unloading thousands of props costs nothing per moving body in the world.
    // Only proxies filed among the resting ones are gathered: a proxy still in its first steps
    // sits in the small tree of moving ones, whose removals are cheap while it is warm.
    const btBroadphaseProxy* handle = actor.body->getBroadphaseHandle();
    if (actor.addedStatic && engine.gatherLeaving && handle != nullptr &&
        static_cast<const btDbvtProxy*>(handle)->stage == btDbvtBroadphase::STAGECOUNT) {
        engine.LeaveLater(*actor.body);
    } else if (actor.addedStatic) {
        engine.world.btCollisionWorld::removeCollisionObject(actor.body.get());
    } else {
        engine.world.removeRigidBody(actor.body.get());
    }
    const auto index = static_cast<std::size_t>(actor.registryIndex);
    engine.actors[index] = engine.actors.back();
    engine.actors[index]->registryIndex = actor.registryIndex;
    engine.actors.pop_back();
    actor.registryIndex = -1;
    if (actor.bodyIndex >= 0) {
        const auto slot = static_cast<std::size_t>(actor.bodyIndex);
        engine.bodies[slot] = engine.bodies.back();
        engine.bodies[slot]->bodyIndex = actor.bodyIndex;
        engine.bodies.pop_back();
        actor.bodyIndex = -1;
    }
    if (actor.watched) {
        actor.owner->GetTransform().Unwatch();
        actor.watched = false;
    }
}

// After a compound gained or lost a child: bounds, mass and cached contacts follow.
void CompoundChanged(detail::PhysicsEngine& engine, PhysicsActor& actor) {
    if (actor.settled) Unsettle(engine, actor);
    actor.compound->recalculateLocalAabb();
    if (actor.rigidbody != nullptr) ApplyBodySettings(actor, engine.world.getGravity());
    if (actor.registryIndex >= 0) {
        // Cached contacts name children by index; the indices just changed.
        engine.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(actor.body->getBroadphaseHandle(),
                                                                        &engine.dispatcher);
        engine.world.updateSingleAabb(actor.body.get());
        actor.body->activate(true);
    }
}

}  // namespace detail

using detail::ColliderState;
using detail::PhysicsActor;
using detail::ToBullet;
using detail::FromBullet;

void PhysicsWorld::AddCollider(Collider& collider) {
    ColliderState& s = collider.State();
    if (s.actor != nullptr) return;
    s.world = this;
    Rigidbody* body = collider.IsTrigger() ? nullptr : detail::SimulatedBodyOf(collider);
    PhysicsActor* actor = nullptr;
    if (body != nullptr) {
        actor = body->Actor();
    } else {
        s.ownActor = MakeActor(*_engine, collider.Owner(), nullptr, collider.IsTrigger());
        s.ownActor->queryOnly = collider.IsQueryOnly();
        actor = s.ownActor.get();
    }

    const Transform& own = collider.Owner().GetTransform();
    const Vector3 scale = glm::abs(own.LossyScale());
    collider.BuildShape(s, scale);
    s.shape->setUserPointer(&collider);

    // The child's placement relative to the actor's owner, scale baked into the shape.
    const Transform& base = actor->owner->GetTransform();
    const Quaternion inverse = glm::conjugate(base.Rotation());
    const Vector3 localPosition = inverse * (own.TransformPoint(collider.Center()) - base.Position());
    const Quaternion localRotation = inverse * own.Rotation();
    actor->compound->addChildShape(btTransform(ToBullet(localRotation), ToBullet(localPosition)), s.shape.get());
    s.actor = actor;
    s.childIndex = actor->compound->getNumChildShapes() - 1;
    ++_engine->colliderCount;
    ++_changeCount;

    if (actor == s.ownActor.get()) {
        actor->compound->recalculateLocalAabb();
        AddToWorld(*_engine, *actor);
    } else {
        CompoundChanged(*_engine, *actor);
    }
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderState& s = collider.State();
    PhysicsActor* actor = s.actor;
    if (actor == nullptr) return;
    if (actor == s.ownActor.get()) {
        RemoveFromWorld(*_engine, *actor);
        _engine->KeepSpareActor(std::move(s.ownActor));
    } else {
        const int index = s.childIndex;
        actor->compound->removeChildShapeByIndex(index);
        // The last child took the removed one's place.
        if (Collider* moved = actor->ColliderAt(index)) moved->State().childIndex = index;
        CompoundChanged(*_engine, *actor);
    }
    s.actor = nullptr;
    s.childIndex = -1;
    s.shape.reset();
    --_engine->colliderCount;
    ++_changeCount;
    ForgetContacts(*_engine, &collider);
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body._actor) return;
    body._physics = this;
    body._actor = MakeActor(*_engine, body.Owner(), &body, false);
    PhysicsActor& actor = *body._actor;
    ApplyBodySettings(actor, _engine->world.getGravity());
    actor.body->setLinearVelocity(ToBullet(body._velocity));
    actor.body->setAngularVelocity(ToBullet(glm::radians(body._angularVelocity)));
    AddToWorld(*_engine, actor);
    ++_engine->bodyCount;
    ++_changeCount;

    // Colliders that were static (or belonged to a body further up) now move with this one.
    std::vector<Collider*> colliders = std::move(_engine->bodyColliders);
    body.Owner().GetComponentsInChildren<Collider>(colliders);
    for (Collider* collider : colliders) {
        if (!collider->IsActiveAndEnabled() || collider->IsTrigger()) continue;
        if (detail::SimulatedBodyOf(*collider) != &body || collider->State().actor == &actor) continue;
        RemoveCollider(*collider);
        AddCollider(*collider);
    }
    colliders.clear();
    _engine->bodyColliders = std::move(colliders);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (!body._actor) return;
    PhysicsActor& actor = *body._actor;
    // Joints let go of a body before it leaves; they connect again once it is back.
    for (Joint* joint : _engine->joints) {
        const detail::JointState& js = joint->State();
        if (js.actorA == &actor || js.actorB == &actor) DisconnectJoint(*joint);
    }
    if (actor.settled) {
        actor.settled = false;
        --_engine->settledCount;
    }
    body._velocity = FromBullet(actor.body->getLinearVelocity());
    body._angularVelocity = glm::degrees(FromBullet(actor.body->getAngularVelocity()));
    std::vector<Collider*> colliders = std::move(_engine->bodyColliders);
    colliders.clear();
    for (int i = 0; i < actor.compound->getNumChildShapes(); ++i) colliders.push_back(actor.ColliderAt(i));
    for (Collider* collider : colliders) RemoveCollider(*collider);
    RemoveFromWorld(*_engine, actor);
    _engine->KeepSpareActor(std::move(body._actor));
    --_engine->bodyCount;
    ++_changeCount;
    // The colliders stay in the world, as static ones or under a body further up.
    // (Not those of an object on its way out: they would be made again only to go.)
    for (Collider* collider : colliders) {
        if (collider->IsActiveAndEnabled() && !collider->Owner().IsBeingDestroyed()) AddCollider(*collider);
    }
    colliders.clear();
    _engine->bodyColliders = std::move(colliders);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& body) {
    PhysicsActor* actor = body.Actor();
    if (actor == nullptr) return;
    ++_changeCount;
    if (actor->settled) Unsettle(*_engine, *actor);
    if (actor->kinematic != body.IsKinematic()) {
        // The collision filter depends on the flag: re-enter the world.
        RemoveFromWorld(*_engine, *actor);
        ApplyBodySettings(*actor, _engine->world.getGravity());
        AddToWorld(*_engine, *actor);
    } else {
        ApplyBodySettings(*actor, _engine->world.getGravity());
    }
    actor->body->activate(true);
}

// --- Joints ---------------------------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint& joint) {
    detail::JointState& js = joint.State();
    if (js.registryIndex >= 0) return;
    js.registryIndex = static_cast<int>(_engine->joints.size());
    _engine->joints.push_back(&joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    detail::JointState& js = joint.State();
    if (js.registryIndex < 0) return;
    DisconnectJoint(joint);
    const auto index = static_cast<std::size_t>(js.registryIndex);
    _engine->joints[index] = _engine->joints.back();
    _engine->joints[index]->State().registryIndex = js.registryIndex;
    _engine->joints.pop_back();
    js.registryIndex = -1;
}

void PhysicsWorld::DisconnectJoint(Joint& joint) {
    detail::JointState& js = joint.State();
    if (!js.constraint) return;
    _engine->world.removeConstraint(js.constraint.get());
    js.constraint.reset();
    js.actorA = js.actorB = nullptr;
}

void PhysicsWorld::ConnectPendingJoints() {
    for (Joint* joint : _engine->joints) {
        detail::JointState& js = joint->State();
        if (js.constraint) continue;
        Rigidbody* own = joint->OwnBody();
        Rigidbody* other = joint->ConnectedBody().Get();
        if (own == nullptr || own->Actor() == nullptr || own == other) continue;
        if (other != nullptr && other->Actor() == nullptr) continue;
        PhysicsActor* a = own->Actor();
        PhysicsActor* b = other != nullptr ? other->Actor() : nullptr;

        detail::JointFrames frames;
        frames.a = a->body.get();
        frames.b = b != nullptr ? b->body.get() : nullptr;
        // The frame's x axis runs along the joint's axis.
        Vector3 axis = joint->Axis();
        axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vector3(1.0f, 0.0f, 0.0f);
        const Quaternion toAxis = glm::rotation(Vector3(1.0f, 0.0f, 0.0f), axis);
        const Vector3 anchor = joint->Anchor() * glm::abs(joint->GetTransform().LossyScale());
        frames.frameA = btTransform(ToBullet(toAxis), ToBullet(anchor));
        const btTransform world = a->body->getWorldTransform() * frames.frameA;
        frames.frameB = b != nullptr ? b->body->getWorldTransform().inverse() * world : world;
        joint->BuildConstraint(frames);
        if (!frames.made) continue;
        js.constraint = std::move(frames.made);
        js.actorA = a;
        js.actorB = b;
        _engine->world.addConstraint(js.constraint.get(), true);
        a->body->activate(true);
        if (b != nullptr) b->body->activate(true);
    }
}
}  // namespace engine
