#pragma once

// Private to engine/physics, its tests and its benchmarks: with BodyPool.h, the only header
// that names Bullet types. Game code never includes it.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/physics/BodyPool.h"

namespace engine {

class Collider;
class Joint;
class PhysicsWorld;
class Rigidbody;
class SceneObject;

namespace detail {

inline btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

/// The kinds of shape a collider can make; queries test each kind exactly.
enum class ShapeKind { Box, Sphere, Capsule, Hull };

struct PhysicsActor;

/// A collider's part of the simulation: its shape, sized for its object's scale, and the
/// actor (body or standalone static/trigger object) whose compound holds it.
struct ColliderState {
    PhysicsWorld* world = nullptr;            ///< the physics world it was last enabled in
    std::unique_ptr<btCollisionShape> shape;  ///< built when the collider enters the world
    ShapeKind kind = ShapeKind::Box;          ///< what `shape` is
    btVector3 halfExtents{0, 0, 0};           ///< box half extents, scaled
    float radius = 0.0f;                      ///< sphere or capsule radius, scaled
    float halfSegment = 0.0f;                 ///< capsule: half the length between the cap centres
    int axis = 1;                             ///< capsule: local axis it runs along
    PhysicsActor* actor = nullptr;            ///< where the shape is, nullptr while out of the world
    int childIndex = -1;                      ///< index of the shape in the actor's compound
    std::unique_ptr<PhysicsActor> ownActor;   ///< the actor of a collider without a body
    int touchingPairs = 0;                    ///< pairs of PhysicsEngine::touching it is in
};

/// One Bullet object: the compound of every collider that moves with a Rigidbody, or the
/// single collider of a static collider or trigger. Its pose is its owner's transform.
struct PhysicsActor {
    std::unique_ptr<btCompoundShape> compound;  ///< children are the colliders' shapes
    BodyPool::Handle body;                      ///< mass 0 for static ones; in PhysicsEngine::bodyPool
    Rigidbody* rigidbody = nullptr;             ///< the component, nullptr for a standalone collider
    SceneObject* owner = nullptr;               ///< the object whose transform places the actor
    bool trigger = false;                       ///< found by queries, collides with nothing
    bool queryOnly = false;                     ///< solid to queries, collides with nothing
    bool kinematic = false;                     ///< as added to the world (decides its filter)
    bool settled = false;                       ///< a body long asleep, standing in the world as a static one
    bool addedStatic = false;                   ///< static when added: not in Bullet's list of moving bodies
    bool watched = false;                       ///< owner's moves reach PhysicsEngine::changed (bodiless or settled)
    float asleepSeconds = 0.0f;                 ///< how long the body has slept
    Vector3 restPosition{0.0f};                 ///< where the body was when it last moved more than a nudge
    btQuaternion restRotation{0, 0, 0, 1};      ///< and how it was turned then
    float restSeconds = 0.0f;                   ///< how long it has stayed within a nudge of that
    float movingSeconds = 0.0f;                 ///< how long it has moved since it was set loose or woken
    int registryIndex = -1;                     ///< index in PhysicsEngine::actors, -1 when out
    int bodyIndex = -1;                         ///< index in PhysicsEngine::bodies, -1 when out or bodiless
    Vector3 syncedPosition{0.0f};               ///< owner's world position as last synchronised
    Quaternion syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    btVector3 velocityBeforeStep{0, 0, 0};      ///< linear velocity before the running step

    /// The collider of compound child `childIndex`, or nullptr for an index now gone.
    Collider* ColliderAt(int childIndex) const {
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    /// True for a body moved by the simulation.
    bool IsDynamic() const { return rigidbody != nullptr && !kinematic; }
};

/// Two colliders touching in one step, `a` before `b` by address.
struct ContactPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    btVector3 point{0, 0, 0};             ///< a contact point, world units
    btVector3 normal{0, 0, 0};            ///< from b towards a
    btVector3 relativeVelocity{0, 0, 0};  ///< b's velocity minus a's before the step
};

/// A contact that began in the last step, waiting to be told to the handlers.
struct ContactEvent {
    Ref<Collider> a;
    Ref<Collider> b;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};            ///< from b towards a
    Vector3 relativeVelocity{0.0f};  ///< b's velocity minus a's
};

/// A joint's part of the simulation: its Bullet constraint while connected, and the actors
/// it holds (so that a body leaving the world lets go of its joints first).
struct JointState {
    std::unique_ptr<btTypedConstraint> constraint;  ///< set while connected
    PhysicsActor* actorA = nullptr;                 ///< the joint's own body
    PhysicsActor* actorB = nullptr;                 ///< the connected body, nullptr for the world
    int registryIndex = -1;                         ///< index in PhysicsEngine::joints, -1 when out
};

/// What a joint builds its constraint from: the two Bullet bodies and the joint's frame in
/// each of them, the frame's x axis along the joint's axis.
struct JointFrames {
    btRigidBody* a = nullptr;              ///< the joint's own body
    btRigidBody* b = nullptr;              ///< the connected body, nullptr to hold to the world
    btTransform frameA;                    ///< the joint's frame in a's space
    btTransform frameB;                    ///< the same frame in b's space (world space without b)
    std::unique_ptr<btTypedConstraint> made;  ///< the constraint the joint made
};

/// The Bullet world behind a PhysicsWorld, with the scratch space that keeps stepping and
/// queries free of allocations once warm.
struct PhysicsEngine {
    PhysicsEngine();
    ~PhysicsEngine();
    PhysicsEngine(const PhysicsEngine&) = delete;
    PhysicsEngine& operator=(const PhysicsEngine&) = delete;

    BodyPool bodyPool;  ///< every actor's Bullet body (declared first: it outlives them all)
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;

    std::vector<PhysicsActor*> actors;  ///< every actor in the world
    std::vector<PhysicsActor*> bodies;  ///< the actors of a Rigidbody not settled, visited every step
    /// Owners of bodiless and settled actors moved since the last step (holes are nullptr);
    /// the rest of them stand still and cost nothing per step.
    std::vector<Transform*> changed;
    std::vector<Joint*> joints;         ///< every enabled joint, connected or waiting
    int colliderCount = 0;
    int bodyCount = 0;

    std::vector<ContactPair> touching;  ///< pairs in contact after the last step, sorted
    std::vector<ContactPair> scratch;   ///< pairs being collected
    std::vector<ContactEvent> events;   ///< contacts begun in the last step
    std::vector<ContactPair> dormant;   ///< pairs of two resting sides, carried over unread
    /// Pairs of two sides that stand still for good (static colliders, settled bodies): Bullet
    /// never pairs two such sides, so these cannot change until one side wakes or leaves; they
    /// are kept out of each step's contact pass (and still count in touchingPairs).
    std::vector<ContactPair> frozen;
    std::vector<ContactPair> merged;    ///< read pairs and carried-over pairs, sorted
    std::vector<Ref<SceneObject>> fallen;  ///< objects of bodies below the fall limit, this step
    std::vector<PhysicsActor*> toSettle;   ///< bodies that have slept long enough, this step
    std::vector<PhysicsActor*> toWake;     ///< settled bodies touched, pushed or moved, this step
    std::vector<PhysicsActor*> neighbours; ///< scratch of PhysicsWorld::Wake: settled bodies touching the woken one
    int settledCount = 0;
    int balancedFixedLeaves = 0;  ///< leaves of the broadphase's tree of resting proxies at its last rebuild
    std::vector<const btDbvtNode*> stack;  ///< tree walk of sphere overlaps

    /// Puts a large batch of proxies added since the last step in a scrambled order before Bullet
    /// files them among the resting ones (see PhysicsEngine.cpp).
    void MixNewProxies();
    /// Rebuilds the broadphase's tree of resting proxies once it has grown by a quarter since its
    /// last rebuild.
    void BalanceBroadphase();
    int addedSinceStep = 0;                  ///< proxies added to the world since the last step
    std::vector<btDbvtProxy*> proxyOrder;    ///< scratch of MixNewProxies
    /// Colliders moving between a body and the world as a body comes or goes (taken out while in
    /// use, so a nested call would get storage of its own rather than share it).
    std::vector<Collider*> bodyColliders;

    // --- Actors kept for the next body or collider (PhysicsActorSpares.cpp) --------------------
    /// An actor for a new body or collider: one that left the world, with its compound's room
    /// for children, or a new one. Ragdolls set going, bodies added where a shot lands and
    /// pooled objects coming back then allocate nothing for it.
    std::unique_ptr<PhysicsActor> TakeSpareActor();
    /// Keeps an actor that has left the world (its colliders out of its compound) for the next
    /// TakeSpareActor: its Bullet body goes back to the body pool now, its compound is emptied.
    void KeepSpareActor(std::unique_ptr<PhysicsActor> actor);
    std::vector<std::unique_ptr<PhysicsActor>> spareActors;

    // --- Many colliders leaving at once -------------------------------------------------------
    /// While set, static proxies leaving the world are only marked (no object, no filter) and
    /// gathered in `leaving`; FlushLeaving takes them out of the broadphase in one pass.
    bool gatherLeaving = false;
    std::vector<btDbvtProxy*> leaving;      ///< proxies marked as gone, not yet out of the tree
    std::vector<btDbvtProxy*> keptProxies;  ///< scratch of FlushLeaving
    /// Takes a static object out of the world, leaving its proxy to FlushLeaving.
    void LeaveLater(btCollisionObject& object);
    /// Takes the gathered proxies out of the broadphase: their pairs in one pass over the pair
    /// cache, and a tree that loses many of its leaves rebuilt from the ones it keeps rather
    /// than losing them one tree removal each.
    void FlushLeaving();

    /// The collision world, for tools that query Bullet directly (benchmarks).
    btCollisionWorld& CollisionWorld() { return world; }
};

}  // namespace detail
}  // namespace engine
