// Physics on Bullet: the module and its step. The step is a list of passes, each a function
// saying what it guarantees; the parts it calls live in files of their own (see
// PhysicsPasses.h).
#include "engine/physics/PhysicsWorld.h"

#include <chrono>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/IExplosionListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsPasses.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::FromBullet;
using detail::PhysicsActor;
using detail::ToBullet;

namespace {

// A sweep that skips the moving body itself, what it cannot touch (triggers, bodies a joint
// keeps it from colliding with) and surfaces it moves along or away from (a box sliding on
// the floor), as Bullet's own sweep does.
struct SweepNotMe final : btCollisionWorld::ClosestConvexResultCallback {
    SweepNotMe(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), me(self), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == nullptr) return false;  // gone, still in the tree until the removals end
        if (other == me || !other->hasContactResponse() || !me->checkCollideWith(other)) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        if (normal.dot(motion) >= 0.0f) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const btCollisionObject* me;
    btVector3 motion;
};

// Bullet's own continuous collision only sweeps bodies of a single convex shape, and every
// body here is a compound: a fast small body (a bullet) would pass a thin collider between two
// steps. So each dynamic body of one convex collider that moved further than its threshold in
// the step (and is held by no joint) is swept from where it was to where it went, and stopped where it first touches
// something; the next step then meets the contact (and tells the handlers).
void SweepFastBodies(detail::PhysicsEngine& e) {
    for (PhysicsActor* actor : e.bodies) {
        if (!actor->IsDynamic() || !actor->body->isActive()) continue;
        btRigidBody& body = *actor->body;
        const btScalar threshold = body.getCcdMotionThreshold();
        if (!(threshold > 0.0f) || actor->compound->getNumChildShapes() != 1) continue;
        // A jointed body is held by its joints; stopping it alone would tear them.
        if (body.getNumConstraintRefs() > 0) continue;
        const btCollisionShape* child = actor->compound->getChildShape(0);
        if (!child->isConvex()) continue;
        const btTransform from(ToBullet(actor->syncedRotation), ToBullet(actor->syncedPosition));
        const btTransform to = body.getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length2() <= threshold * threshold) continue;
        const btTransform& local = actor->compound->getChildTransform(0);
        SweepNotMe sweep(&body, from.getOrigin(), to.getOrigin());
        sweep.m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
        sweep.m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
        e.world.convexSweepTest(static_cast<const btConvexShape*>(child), from * local, to * local, sweep);
        if (!sweep.hasHit()) continue;
        // Just past the first touch, so the contact is met (exactly touching shapes can be
        // read as apart), yet nowhere near through.
        const btVector3 motion = to.getOrigin() - from.getOrigin();
        const btScalar into = std::min<btScalar>(0.02f, body.getCcdSweptSphereRadius()) / motion.length();
        btTransform at = to;
        at.setOrigin(from.getOrigin() + motion * std::min<btScalar>(1.0f, sweep.m_closestHitFraction + into));
        body.setWorldTransform(at);
        body.setInterpolationWorldTransform(at);
    }
}

// With library timing on, the wall time since the last lap goes to a pass's total; off, it
// reads no clock.
class PassClock {
public:
    explicit PassClock(bool on) : _on(on) {
        if (_on) _last = std::chrono::steady_clock::now();
    }
    void Lap(double& total) {
        if (!_on) return;
        const auto now = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(now - _last).count();
        _last = now;
    }

private:
    bool _on;
    std::chrono::steady_clock::time_point _last;
};

}  // namespace

// --- Module ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : WorldModule(world), _engine(std::make_unique<detail::PhysicsEngine>()) {}

PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::Gravity() const { return FromBullet(_engine->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    _engine->world.setGravity(ToBullet(gravity));
    for (PhysicsActor* actor : _engine->bodies) {
        if (actor->IsDynamic() && actor->rigidbody->UseGravity()) {
            actor->body->setGravity(ToBullet(gravity));
            actor->body->activate(true);
        }
    }
}

int PhysicsWorld::ColliderCount() const { return _engine->colliderCount; }
int PhysicsWorld::BodyCount() const { return _engine->bodyCount; }

int PhysicsWorld::ConnectedJointCount() const {
    int count = 0;
    for (const Joint* joint : _engine->joints) count += joint->State().constraint ? 1 : 0;
    return count;
}
int PhysicsWorld::SettledBodyCount() const { return _engine->settledCount; }

// --- Stepping -------------------------------------------------------------------------------

void PhysicsWorld::OnRemovalsBegin() { _engine->gatherLeaving = true; }

void PhysicsWorld::OnRemovalsEnd() {
    _engine->gatherLeaving = false;
    _engine->FlushLeaving();
}

void PhysicsWorld::OnPhase(FramePhase phase, float deltaSeconds) {
    if (phase == FramePhase::FixedStep && deltaSeconds > 0.0f) Step(deltaSeconds);
}

// One fixed step of scaled time, as its passes. Each pass leaves what the next counts on:
// placements in before Bullet steps, poses out before contacts are read, handlers told last.
void PhysicsWorld::Step(float deltaSeconds) {
    detail::PhysicsEngine& e = *_engine;
    PassClock clock(_libraryTiming);
    e.FlushLeaving();  // a step called while removals gather sees the broadphase whole
    SyncIn();
    clock.Lap(_passSeconds.syncIn);
    ProcessSettling();
    clock.Lap(_passSeconds.contacts);
    Simulate(deltaSeconds);
    clock.Lap(_passSeconds.simulate);
    SweepFastBodies(e);
    clock.Lap(_passSeconds.sweeps);
    SyncOut();
    clock.Lap(_passSeconds.syncOut);
    detail::FindSettling(e, deltaSeconds);
    detail::CollectContacts(e);
    ProcessSettling();
    detail::DispatchContacts(e);
    SwitchOffFallen();
    clock.Lap(_passSeconds.contacts);
}

// An actor placed where its owner's transform is now, if that moved since it was last synced:
// a settled body moved by hand is listed to wake, and a move of something bodies lean on counts
// as a change.
void PhysicsWorld::SyncToBody(PhysicsActor& actor, const Transform& t) {
    detail::PhysicsEngine& e = *_engine;
    const Vector3 position = t.Position();
    const Quaternion rotation = t.Rotation();
    if (position == actor.syncedPosition && rotation == actor.syncedRotation) return;
    actor.syncedPosition = position;
    actor.syncedRotation = rotation;
    const btTransform pose(ToBullet(rotation), ToBullet(position));
    actor.body->setWorldTransform(pose);
    // A kinematic body keeps its last pose as the start of the move, so that Bullet
    // derives the velocity it pushes with; everything else is placed outright.
    if (!actor.kinematic || actor.rigidbody == nullptr) actor.body->setInterpolationWorldTransform(pose);
    if (actor.rigidbody != nullptr) actor.body->activate(true);
    if (actor.settled) e.toWake.push_back(&actor);
    if (!actor.IsDynamic()) ++_changeCount;  // something bodies lean on was moved by hand
    e.world.updateSingleAabb(actor.body.get());
}

// Sync in: whatever moved since the last step is where its transform says in the simulation,
// bodies' move and rotate targets applied. Bodies are looked at one by one (their targets and
// velocities); a bodiless collider or a settled body only once its owner moved.
void PhysicsWorld::SyncIn() {
    detail::PhysicsEngine& e = *_engine;
    for (PhysicsActor* actor : e.bodies) {
        Transform& t = actor->owner->GetTransform();
        Rigidbody* rb = actor->rigidbody;
        if (rb->_hasMoveTarget) t.SetPosition(rb->_moveTarget);
        if (rb->_hasRotateTarget) t.SetRotation(rb->_rotateTarget);
        rb->_hasMoveTarget = rb->_hasRotateTarget = false;
        actor->velocityBeforeStep = actor->body->getLinearVelocity();
        SyncToBody(*actor, t);
    }
    for (Transform* t : e.changed) {
        if (t == nullptr || !t->TakeChange()) continue;
        for (const auto& component : t->Owner().Components()) {
            PhysicsActor* actor = nullptr;
            switch (component->GetKind()) {
                case Component::Kind::Collider:
                    actor = static_cast<Collider*>(component.get())->State().ownActor.get();
                    break;
                case Component::Kind::Rigidbody:
                    actor = static_cast<Rigidbody*>(component.get())->Actor();  // a settled body moved by hand wakes (SyncToBody)
                    break;
                case Component::Kind::Other: break;
            }
            if (actor != nullptr && actor->watched && actor->registryIndex >= 0) SyncToBody(*actor, *t);
        }
    }
    e.changed.clear();
}

// Step: joints whose bodies are both in the world hold, new proxies are filed in a shallow
// order, Bullet steps once (timed when asked), and the tree of resting proxies stays balanced.
void PhysicsWorld::Simulate(float deltaSeconds) {
    detail::PhysicsEngine& e = *_engine;
    ConnectPendingJoints();
    e.MixNewProxies();
    if (_libraryTiming) {
        const auto start = std::chrono::steady_clock::now();
        e.world.stepSimulation(deltaSeconds, 0);
        _librarySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        e.world.stepSimulation(deltaSeconds, 0);
    }
    e.BalanceBroadphase();
    ++_stepCount;
}

// Sync out: every awake dynamic body's transform is where Bullet put it, and those below the
// fall limit are listed in `fallen`.
void PhysicsWorld::SyncOut() {
    detail::PhysicsEngine& e = *_engine;
    e.fallen.clear();
    for (PhysicsActor* actor : e.bodies) {
        if (!actor->IsDynamic() || !actor->body->isActive()) continue;
        const btTransform& pose = actor->body->getWorldTransform();
        Transform& t = actor->owner->GetTransform();
        t.SetPositionAndRotation(FromBullet(pose.getOrigin()), FromBullet(pose.getRotation()));
        actor->syncedPosition = t.Position();
        actor->syncedRotation = t.Rotation();
        if (actor->syncedPosition.y < _fallLimit && e.fallen.size() < e.fallen.capacity()) {
            e.fallen.emplace_back(*actor->owner);
        }
    }
}

// Bodies that fell off the world leave it; their objects stay, switched off.
void PhysicsWorld::SwitchOffFallen() {
    detail::PhysicsEngine& e = *_engine;
    for (Ref<SceneObject>& fallen : e.fallen) {
        if (SceneObject* object = fallen.Get()) object->SetActive(false);
    }
    e.fallen.clear();
}

// --- Explosions -------------------------------------------------------------------------------

void PhysicsWorld::Explosion(float strength, const Vector3& centre, float radius) {
    // Listeners may set pieces loose, which can add or remove listeners: walk by index.
    for (std::size_t i = 0; i < _explosionListeners.size(); ++i) {
        IExplosionListener* listener = _explosionListeners[i];
        try {
            listener->OnExplosion(strength, centre, radius);
        } catch (const std::exception& ex) {
            Log::Error(std::string("an explosion listener failed: ") + ex.what());
        }
    }
}

void PhysicsWorld::AddExplosionListener(IExplosionListener& listener) {
    if (std::find(_explosionListeners.begin(), _explosionListeners.end(), &listener) != _explosionListeners.end()) return;
    _explosionListeners.push_back(&listener);
}

void PhysicsWorld::RemoveExplosionListener(IExplosionListener& listener) {
    std::erase(_explosionListeners, &listener);
}

}  // namespace engine
