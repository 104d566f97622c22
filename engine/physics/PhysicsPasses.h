#pragma once

// Private to engine/physics: the bookkeeping the parts of the physics world share, each part in
// a file of its own (all of them build on PhysicsInternal.h):
//   PhysicsWorld.cpp     the module and its step, pass by pass (PhysicsWorld::Step reads as the
//                        list of passes), fast-body sweeps, explosions
//   PhysicsEngine.cpp    the Bullet world and the upkeep of its broadphase
//   PhysicsBodies.cpp    colliders, bodies and joints entering and leaving the simulation
//   PhysicsSettling.cpp  bodies coming to rest (settling) and waking
//   PhysicsContacts.cpp  which colliders touch, and telling the handlers of new contacts
//   PhysicsQueries.cpp   ray casts and sphere overlaps

#include <memory>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

namespace detail {

/// The broadphase group of triggers: queries find them, no pair is ever made with them.
inline constexpr int TriggerGroup = btBroadphaseProxy::SensorTrigger;

// --- Bodies (PhysicsBodies.cpp) ------------------------------------------------------------
/// A new actor for `owner`, placed where its transform is, not yet in the world.
std::unique_ptr<PhysicsActor> MakeActor(PhysicsEngine& engine, SceneObject& owner, Rigidbody* rigidbody, bool trigger);
/// Mass, kinematic flag, gravity and damping of a body's actor, from its component.
void ApplyBodySettings(PhysicsActor& actor, const btVector3& gravity);
/// The nearest enabled body in the world that a collider belongs to.
Rigidbody* SimulatedBodyOf(const Collider& collider);
/// Puts an actor in the Bullet world and the registries, with the filter its kind calls for.
void AddToWorld(PhysicsEngine& engine, PhysicsActor& actor);
/// Takes an actor out of the Bullet world and the registries; harmless when it is out.
void RemoveFromWorld(PhysicsEngine& engine, PhysicsActor& actor);
/// After a compound gained or lost a child: bounds, mass and cached contacts follow.
void CompoundChanged(PhysicsEngine& engine, PhysicsActor& actor);

// --- Settling (PhysicsSettling.cpp) --------------------------------------------------------
/// A body long asleep leaves the dynamics: mass 0, a static object's filter.
void Settle(PhysicsEngine& engine, PhysicsActor& actor);
/// A settled body back among the moving ones, awake, with the settled bodies jointed to it.
void Unsettle(PhysicsEngine& engine, PhysicsActor& actor);
/// True when a body is moving fast enough to wake a settled one it reaches.
bool Knocks(const PhysicsActor& actor);
/// After a step: lists in `toSettle` the bodies at rest long enough to settle.
void FindSettling(PhysicsEngine& engine, float deltaSeconds);

// --- Contacts (PhysicsContacts.cpp) --------------------------------------------------------
/// Contact pairs in order of the colliders' serial numbers, not their addresses.
bool ByColliders(const ContactPair& x, const ContactPair& y);
/// The frozen pairs of a body waking go back among the touching ones, so that Bullet meeting
/// them again is no new contact.
void ThawContacts(PhysicsEngine& engine, const PhysicsActor& actor);
/// Drops the pairs a leaving collider was in.
void ForgetContacts(PhysicsEngine& engine, const Collider* collider);
/// After a step: `touching` holds the pairs that touch now, `events` those that did not before,
/// `toWake` the settled bodies a fast body reached.
void CollectContacts(PhysicsEngine& engine);
/// Tells both sides' handlers of each contact in `events`, then empties it. Runs after Bullet is
/// done, so handlers may move, disable or destroy anything.
void DispatchContacts(PhysicsEngine& engine);

}  // namespace detail
}  // namespace engine
