// Bodies coming to rest and waking again. A body long still settles: it leaves the dynamics and
// stands in the world as a static collider, costing no more than one, until something pushes,
// moves or knocks it awake (see PhysicsWorld::SettledBodyCount for the thresholds).
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsPasses.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace detail {

namespace {

constexpr float StillSpeed = 0.2f;  // units/s: slower than this a body counts as still
constexpr float StillTurn = 0.35f;  // rad/s
constexpr float WakeSpeed = 1.0f;   // units/s: a body this fast wakes settled ones it reaches
constexpr float RestNudge = 0.03f;  // units: a body that stays this close to where it was...
constexpr float RestTurn = 0.05f;   // rad: ...turned no further than this...
constexpr float RestSeconds = 0.5f; // ...for this long has come to rest, however it jitters
// A heap of rubble slumps on at a crawl long after the blast. A body that has moved for
// CreepAfter seconds since it was set loose or last pushed (a knock from a neighbour keeps its
// count) counts as still at up to CreepSpeed and CreepTurn, reached over CreepRamp seconds, so
// that the heap stops within seconds of the fall instead of creeping on for many more; a body
// still falling or tumbling is far faster than that.
constexpr float CreepAfter = 2.0f;  // seconds
constexpr float CreepRamp = 1.0f;   // seconds
constexpr float CreepSpeed = 0.8f;  // units/s
constexpr float CreepTurn = 6.0f;   // rad/s: a piece all but in place that still spins is jittering
constexpr float CreepSettleSeconds = 0.5f;  // still this long, a creeping body settles
constexpr float CreepWakeSpeed = 3.0f;      // units/s: slower, a creeping body no longer wakes settled ones

// How far a body is into its creep: 0 until CreepAfter, 1 from CreepAfter + CreepRamp on.
float Creep(const PhysicsActor& actor) {
    return std::clamp((actor.movingSeconds - CreepAfter) / CreepRamp, 0.0f, 1.0f);
}

}  // namespace

// A body long asleep leaves the dynamics: mass 0, a static object's filter.
void Settle(detail::PhysicsEngine& engine, PhysicsActor& actor) {
    if (actor.settled || actor.registryIndex < 0) return;
    RemoveFromWorld(engine, actor);
    actor.settled = true;
    btRigidBody& body = *actor.body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    actor.velocityBeforeStep.setZero();  // no longer refreshed each step: it stands still
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    body.updateInertiaTensor();
    AddToWorld(engine, actor);
    ++engine.settledCount;
}

// A settled body back among the moving ones, awake.
void Unsettle(detail::PhysicsEngine& engine, PhysicsActor& actor) {
    if (!actor.settled) return;
    ThawContacts(engine, actor);
    const bool inWorld = actor.registryIndex >= 0;
    if (inWorld) RemoveFromWorld(engine, actor);
    actor.settled = false;
    actor.asleepSeconds = 0.0f;
    actor.restSeconds = 0.0f;
    --engine.settledCount;
    ApplyBodySettings(actor, engine.world.getGravity());
    if (inWorld) AddToWorld(engine, actor);
    actor.body->activate(true);
    // A settled body held by a joint would pin what it is joined to: a ragdoll wakes whole.
    for (Joint* joint : engine.joints) {
        const detail::JointState& js = joint->State();
        if (!js.constraint) continue;
        PhysicsActor* other = js.actorA == &actor ? js.actorB : js.actorB == &actor ? js.actorA : nullptr;
        if (other == nullptr || !other->settled) continue;
        other->movingSeconds = std::min(other->movingSeconds, actor.movingSeconds);  // it moves as the woken one does
        Unsettle(engine, *other);
    }
}

// A body moving faster than a creep that reaches settled debris wakes it; a body that has
// moved long since it was set loose must be faster, so that the last pieces sliding down a
// heap do not keep waking the rest of it.
bool Knocks(const PhysicsActor& a) {
    if (!a.IsDynamic() || a.settled) return false;
    const float wake = WakeSpeed + (CreepWakeSpeed - WakeSpeed) * Creep(a);
    return a.body->getLinearVelocity().length2() > wake * wake;
}

// Marks for settling (in toSettle) the bodies asleep or all but still long enough, and counts
// each body's time still and moving.
void FindSettling(PhysicsEngine& e, float deltaSeconds) {
    // Bodies asleep or all but still long enough settle, each on its own: a heap of rubble
    // settles piece by piece instead of waiting for its slowest piece. A piece rocking in
    // place never looks still by its speed, so staying within a nudge of one place for a
    // moment counts as rest too.
    for (PhysicsActor* actor : e.bodies) {
        if (actor->settled) continue;
        if (!actor->IsDynamic()) {
            actor->restSeconds = 0.0f;  // rests from where it is set loose, not from before
            actor->movingSeconds = 0.0f;
            continue;
        }
        actor->movingSeconds += deltaSeconds;
        const float creep = Creep(*actor);
        const float stillSpeed = StillSpeed + (CreepSpeed - StillSpeed) * creep;
        const float stillTurn = StillTurn + (CreepTurn - StillTurn) * creep;
        const btRigidBody& body = *actor->body;
        const bool still = !body.isActive() || (body.getLinearVelocity().length2() < stillSpeed * stillSpeed &&
                                                body.getAngularVelocity().length2() < stillTurn * stillTurn);
        const Vector3 offset = actor->syncedPosition - actor->restPosition;
        const btQuaternion& turn = body.getWorldTransform().getRotation();
        const bool nudged = glm::dot(offset, offset) > RestNudge * RestNudge ||
                            std::abs(turn.dot(actor->restRotation)) < std::cos(0.5f * RestTurn);
        if (nudged) {
            actor->restPosition = actor->syncedPosition;
            actor->restRotation = turn;
            actor->restSeconds = 0.0f;
        } else {
            actor->restSeconds += deltaSeconds;
        }
        actor->asleepSeconds = still ? actor->asleepSeconds + deltaSeconds : 0.0f;
        const float settleSeconds = PhysicsWorld::SettleSeconds + (CreepSettleSeconds - PhysicsWorld::SettleSeconds) * creep;
        if ((actor->asleepSeconds >= settleSeconds || actor->restSeconds >= RestSeconds) &&
            e.toSettle.size() < e.toSettle.capacity()) {
            e.toSettle.push_back(actor);
        }
    }
}

}  // namespace detail

using detail::PhysicsActor;

void PhysicsWorld::Wake(Rigidbody& body) {
    PhysicsActor* actor = body.Actor();
    if (actor == nullptr) return;
    detail::PhysicsEngine& e = *_engine;
    actor->movingSeconds = 0.0f;  // pushed or set going: a fresh start, not the end of a creep
    const bool wasResting = actor->settled || !actor->body->isActive();
    if (actor->settled) {
        Unsettle(e, *actor);
        ++_changeCount;
    }
    if (!wasResting) return;
    // Settled pieces touching a resting body that is pushed wake with it: standing as static
    // colliders, they would stop it dead before a step could tell them it moved.
    e.neighbours.clear();
    for (const detail::ContactPair& pair : e.touching) {
        PhysicsActor* a = pair.a->State().actor;
        PhysicsActor* b = pair.b->State().actor;
        PhysicsActor* other = a == actor ? b : b == actor ? a : nullptr;
        if (other != nullptr && other->settled) e.neighbours.push_back(other);
    }
    for (PhysicsActor* other : e.neighbours) {
        if (!other->settled) continue;  // listed twice, or woken with another through a joint
        Unsettle(e, *other);
        ++_changeCount;
    }
}

// Wakes the settled bodies in toWake and settles those in toSettle, emptying both.
void PhysicsWorld::ProcessSettling() {
    detail::PhysicsEngine& e = *_engine;
    for (PhysicsActor* actor : e.toWake) {
        if (actor->settled) {
            Unsettle(e, *actor);
            ++_changeCount;
        }
    }
    e.toWake.clear();
    for (PhysicsActor* actor : e.toSettle) Settle(e, *actor);
    e.toSettle.clear();
}

}  // namespace engine
