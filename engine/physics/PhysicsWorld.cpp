// Physics on Bullet. Every collider or body is one Bullet rigid body with a compound shape
// (a body's compound gathers the colliders below it), so one code path serves static
// colliders, triggers and bodies. Queries walk Bullet's broadphase themselves and test each
// compound child exactly: that lets layers and triggers be filtered per collider, at once,
// and keeps the queries free of the allocations Bullet's own contact tests make.
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ICollisionHandler.h"
#include "engine/physics/Joint.h"
#include "engine/physics/IExplosionListener.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Clock.h"

namespace engine {
namespace detail {

PhysicsEngine::PhysicsEngine()
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    actors.reserve(256);
    touching.reserve(128);
    scratch.reserve(128);
    events.reserve(32);
    stack.reserve(256);
    dormant.reserve(128);
    frozen.reserve(128);
    neighbours.reserve(32);
    merged.reserve(128);
    fallen.reserve(64);
    toSettle.reserve(64);
    toWake.reserve(64);
    bodies.reserve(256);
    changed.reserve(256);
    // Objects that do not move keep their boxes: bodies moved by hand are updated as they move.
    world.setForceUpdateAllAabbs(false);
}

PhysicsEngine::~PhysicsEngine() {
    FlushLeaving();
    for (Joint* joint : joints) {
        if (joint->State().constraint) world.removeConstraint(joint->State().constraint.get());
    }
    // Components normally leave before the world goes; whatever is left must not be
    // touched by Bullet's destructor.
    for (PhysicsActor* actor : actors) {
        world.removeRigidBody(actor->body.get());
        actor->body.reset();  // back to the pool, which goes with this engine
    }
}

// Bullet files a proxy that has not moved for two steps (every static collider) in its tree of
// resting proxies, one insertion at a time, in the order of its list of waiting proxies, each
// going down the side nearest to it. A level's thousands of props arrive in rows, and filed in
// that order they grow the tree into chains a thousand deep: the step that files them walks the
// chain for each (a hitch growing with the square of their number), and so does every later
// insertion, removal and query. So a large batch of new proxies is put in a scrambled order
// before it is filed (random insertion keeps such a tree shallow), and a tree that has grown by
// a quarter since it was last rebuilt is rebuilt top-down (N log N, a few tree steps for each
// proxy that made it grow).
void PhysicsEngine::MixNewProxies() {
    if (addedSinceStep < 256) {
        addedSinceStep = 0;
        return;
    }
    addedSinceStep = 0;
    // Same numbers, same order: a hash of the proxies' serial numbers, stable across runs.
    const auto scrambled = [](const btDbvtProxy* p) {
        auto x = static_cast<std::uint32_t>(p->m_uniqueId);
        x ^= x >> 16;
        x *= 0x7feb352dU;
        x ^= x >> 15;
        x *= 0x846ca68bU;
        x ^= x >> 16;
        return x;
    };
    for (int stage = 0; stage < btDbvtBroadphase::STAGECOUNT; ++stage) {
        btDbvtProxy*& list = broadphase.m_stageRoots[stage];
        proxyOrder.clear();
        for (btDbvtProxy* p = list; p != nullptr; p = p->links[1]) proxyOrder.push_back(p);
        if (proxyOrder.size() < 256) continue;
        std::sort(proxyOrder.begin(), proxyOrder.end(), [&scrambled](const btDbvtProxy* a, const btDbvtProxy* b) {
            const std::uint32_t x = scrambled(a), y = scrambled(b);
            return x != y ? x < y : a->m_uniqueId < b->m_uniqueId;
        });
        // Relinked as Bullet links them (each new one in front), so the list runs in this order.
        list = nullptr;
        for (auto it = proxyOrder.rbegin(); it != proxyOrder.rend(); ++it) {
            btDbvtProxy* p = *it;
            p->links[0] = nullptr;
            p->links[1] = list;
            if (list != nullptr) list->links[0] = p;
            list = p;
        }
    }
}

void PhysicsEngine::BalanceBroadphase() {
    btDbvt& fixed = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    balancedFixedLeaves = std::min(balancedFixedLeaves, fixed.m_leaves);  // shrunk since: grows from here
    if (fixed.m_leaves < 256 || fixed.m_leaves < balancedFixedLeaves + balancedFixedLeaves / 4) return;
    fixed.optimizeTopDown(8);  // small groups bottom-up: Bullet's default of 128 costs far more
    balancedFixedLeaves = fixed.m_leaves;
}

// Bullet takes a proxy out of its tree one removal at a time, each walking up from the leaf
// and freeing its nodes, and out of the pair cache with a pass over every pair, twice. A level
// of thousands of props unloading pays that for each, cache-cold, and the cost grows faster
// than their number. So while many objects go at once, a leaving static proxy is only marked
// (no object, no filter: queries and the broadphase skip it) and dropped from its stage list,
// and all of them leave in one go afterwards.
void PhysicsEngine::LeaveLater(btCollisionObject& object) {
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    // Room for every object at the first: growing the list among thousands of frees costs more.
    if (leaving.empty() && leaving.capacity() < actors.size()) leaving.reserve(actors.size());
    object.setBroadphaseHandle(nullptr);
    world.btCollisionWorld::removeCollisionObject(&object);  // without a handle: the object list only
    if (proxy == nullptr) return;
    proxy->m_clientObject = nullptr;
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    btDbvtProxy*& list = broadphase.m_stageRoots[proxy->stage];
    if (proxy->links[0] != nullptr) {
        proxy->links[0]->links[1] = proxy->links[1];
    } else {
        list = proxy->links[1];
    }
    if (proxy->links[1] != nullptr) proxy->links[1]->links[0] = proxy->links[0];
    proxy->links[0] = proxy->links[1] = nullptr;
    leaving.push_back(proxy);
}

namespace {

struct DropLeavingPairs final : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        return pair.m_pProxy0->m_clientObject == nullptr || pair.m_pProxy1->m_clientObject == nullptr;
    }
};

}  // namespace

void PhysicsEngine::FlushLeaving() {
    if (leaving.empty()) return;
    btOverlappingPairCache& pairs = *broadphase.getOverlappingPairCache();
    if (pairs.getNumOverlappingPairs() > 0) {
        DropLeavingPairs drop;
        pairs.processAllOverlappingPairs(&drop, &dispatcher);
    }
    // The two trees: moving proxies (stages below STAGECOUNT) and resting ones.
    int gone[2] = {0, 0};
    for (const btDbvtProxy* p : leaving) ++gone[p->stage == btDbvtBroadphase::STAGECOUNT ? 1 : 0];
    for (int set = 0; set < 2; ++set) {
        btDbvt& tree = broadphase.m_sets[set];
        if (gone[set] == 0) continue;
        // A few leaves go one by one; many, and the tree is made again from those it keeps.
        if (gone[set] < 64 || gone[set] * 4 < tree.m_leaves) {
            for (btDbvtProxy* p : leaving) {
                if ((p->stage == btDbvtBroadphase::STAGECOUNT ? 1 : 0) == set) tree.remove(p->leaf);
            }
            continue;
        }
        keptProxies.clear();
        stack.clear();
        if (tree.m_root != nullptr) stack.push_back(tree.m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
                continue;
            }
            auto* p = static_cast<btDbvtProxy*>(node->data);
            if (p->m_clientObject != nullptr) keptProxies.push_back(p);
        }
        tree.clear();
        // Filed in the order of their serial numbers, then rebuilt top-down: a shallow tree.
        std::sort(keptProxies.begin(), keptProxies.end(),
                  [](const btDbvtProxy* a, const btDbvtProxy* b) { return a->m_uniqueId < b->m_uniqueId; });
        for (btDbvtProxy* p : keptProxies) p->leaf = tree.insert(btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax), p);
        if (tree.m_leaves >= 256) tree.optimizeTopDown(8);
        if (set == btDbvtBroadphase::FIXED_SET) balancedFixedLeaves = tree.m_leaves;
    }
    for (btDbvtProxy* p : leaving) btAlignedFree(p);
    leaving.clear();
    broadphase.m_needcleanup = true;
}

}  // namespace detail

using detail::ColliderState;
using detail::FromBullet;
using detail::PhysicsActor;
using detail::ToBullet;

namespace {

constexpr float LongestRay = 100000.0f;  // world units; "infinite" rays stop here
constexpr int TriggerGroup = btBroadphaseProxy::SensorTrigger;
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

// --- Exact sphere tests against each kind of shape ------------------------------------------

bool SphereTouches(const ColliderState& s, const btTransform& pose, const btVector3& centre, float radius) {
    switch (s.kind) {
        case detail::ShapeKind::Sphere: {
            const float reach = radius + s.radius;
            return (pose.getOrigin() - centre).length2() <= reach * reach;
        }
        case detail::ShapeKind::Box: {
            const btVector3 local = pose.invXform(centre);
            const btVector3& h = s.halfExtents;
            const btVector3 nearest(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                                    std::clamp(local.z(), -h.z(), h.z()));
            return (local - nearest).length2() <= radius * radius;
        }
        case detail::ShapeKind::Capsule: {
            btVector3 local = pose.invXform(centre);
            btVector3 nearest(0, 0, 0);
            nearest[s.axis] = std::clamp(local[s.axis], -s.halfSegment, s.halfSegment);
            const float reach = radius + s.radius;
            return (local - nearest).length2() <= reach * reach;
        }
        case detail::ShapeKind::Hull: {
            btGjkEpaSolver2::sResults results;
            const btScalar distance = btGjkEpaSolver2::SignedDistance(
                centre, 0.0f, static_cast<const btConvexShape*>(s.shape.get()), pose, results);
            return distance <= radius;
        }
    }
    return false;
}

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

// Broadphase ray walk: every proxy the ray's box meets is tested child by child.
struct RayWalk final : btBroadphaseRayCallback {
    btTransform from;
    btTransform to;
    int layerMask = 0;
    bool hitTriggers = true;
    btCollisionWorld::ClosestRayResultCallback closest{btVector3(0, 0, 0), btVector3(0, 0, 0)};
    Collider* bestCollider = nullptr;
    PhysicsActor* bestActor = nullptr;

    void Begin(const btVector3& a, const btVector3& b) {
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(a);
        to.setOrigin(b);
        closest.m_rayFromWorld = a;
        closest.m_rayToWorld = b;
        closest.m_closestHitFraction = 1.0f;
        closest.m_collisionObject = nullptr;
        bestCollider = nullptr;
        bestActor = nullptr;
        btVector3 direction = b - a;
        m_lambda_max = direction.length();
        direction /= m_lambda_max;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f ? 1u : 0u;
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!hitTriggers && (proxy->m_collisionFilterGroup & TriggerGroup) != 0) return true;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == nullptr) return true;  // gone, still in the tree until the removals end
        auto* actor = static_cast<PhysicsActor*>(object->getUserPointer());
        const btTransform& pose = object->getWorldTransform();
        const int children = actor->compound->getNumChildShapes();
        for (int i = 0; i < children; ++i) {
            const btCollisionShape* shape = actor->compound->getChildShape(i);
            const auto* collider = static_cast<const Collider*>(shape->getUserPointer());
            if (!PhysicsLayers::Contains(layerMask, collider->Owner().Layer())) continue;
            const btScalar before = closest.m_closestHitFraction;
            btCollisionWorld::rayTestSingle(from, to, object, shape, pose * actor->compound->getChildTransform(i),
                                            closest);
            if (closest.m_closestHitFraction < before) {
                bestCollider = const_cast<Collider*>(collider);
                bestActor = actor;
            }
        }
        return true;
    }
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

namespace {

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

// Contact pairs are ordered by the colliders' serial numbers, not their addresses: the same
// input gives the same callbacks in the same order in every run.
bool ByColliders(const detail::ContactPair& x, const detail::ContactPair& y) {
    if (x.a != y.a) return x.a->Serial() < y.a->Serial();
    return x.b->Serial() < y.b->Serial();
}

// The frozen pairs of a body waking go back among the touching ones, so that Bullet meeting
// them again is no new contact.
void ThawContacts(detail::PhysicsEngine& engine, const PhysicsActor& actor) {
    if (engine.frozen.empty()) return;
    const auto mine = [&actor](const detail::ContactPair& p) {
        return p.a->State().actor == &actor || p.b->State().actor == &actor;
    };
    const auto firstThawed = std::stable_partition(engine.frozen.begin(), engine.frozen.end(),
                                                   [&mine](const detail::ContactPair& p) { return !mine(p); });
    if (firstThawed == engine.frozen.end()) return;
    std::sort(firstThawed, engine.frozen.end(), ByColliders);
    const auto middle = static_cast<std::ptrdiff_t>(engine.touching.size());
    engine.touching.insert(engine.touching.end(), firstThawed, engine.frozen.end());
    engine.frozen.erase(firstThawed, engine.frozen.end());
    std::inplace_merge(engine.touching.begin(), engine.touching.begin() + middle, engine.touching.end(), ByColliders);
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

// The pairs a leaving collider was in. Most colliders leaving (a level's props as it unloads)
// touch nothing, and their count says so without a pass over every pair.
void ForgetContacts(detail::PhysicsEngine& engine, const Collider* collider) {
    if (collider->State().touchingPairs == 0) return;
    for (std::vector<detail::ContactPair>* pairs : {&engine.touching, &engine.frozen}) {
        pairs->erase(std::remove_if(pairs->begin(), pairs->end(),
                                    [collider](const detail::ContactPair& p) {
                                        if (p.a != collider && p.b != collider) return false;
                                        --(p.a == collider ? p.b : p.a)->State().touchingPairs;
                                        return true;
                                    }),
                     pairs->end());
    }
    collider->State().touchingPairs = 0;
}

}  // namespace

void PhysicsWorld::AddCollider(Collider& collider) {
    ColliderState& s = collider.State();
    if (s.actor != nullptr) return;
    s.world = this;
    Rigidbody* body = collider.IsTrigger() ? nullptr : SimulatedBodyOf(collider);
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
        if (SimulatedBodyOf(*collider) != &body || collider->State().actor == &actor) continue;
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

// --- Stepping -------------------------------------------------------------------------------

void PhysicsWorld::OnRemovalsBegin() { _engine->gatherLeaving = true; }

void PhysicsWorld::OnRemovalsEnd() {
    _engine->gatherLeaving = false;
    _engine->FlushLeaving();
}

void PhysicsWorld::OnPhase(FramePhase phase, float deltaSeconds) {
    if (phase == FramePhase::FixedStep && deltaSeconds > 0.0f) Step(deltaSeconds);
}

void PhysicsWorld::Step(float deltaSeconds) {
    detail::PhysicsEngine& e = *_engine;
    e.FlushLeaving();  // a step called while removals gather sees the broadphase whole
    const auto SyncToBody = [&](PhysicsActor& a, const Transform& t) {
        PhysicsActor* actor = &a;
        const Vector3 position = t.Position();
        const Quaternion rotation = t.Rotation();
        if (position == actor->syncedPosition && rotation == actor->syncedRotation) return;
        actor->syncedPosition = position;
        actor->syncedRotation = rotation;
        const btTransform pose(ToBullet(rotation), ToBullet(position));
        actor->body->setWorldTransform(pose);
        // A kinematic body keeps its last pose as the start of the move, so that Bullet
        // derives the velocity it pushes with; everything else is placed outright.
        if (!actor->kinematic || actor->rigidbody == nullptr) actor->body->setInterpolationWorldTransform(pose);
        if (actor->rigidbody != nullptr) actor->body->activate(true);
        if (actor->settled) e.toWake.push_back(actor);
        if (!actor->IsDynamic()) ++_changeCount;  // something bodies lean on was moved by hand
        e.world.updateSingleAabb(actor->body.get());
    };

    // Transforms to the simulation: whatever moved since the last step. Bodies are looked at
    // one by one (their targets and velocities); a bodiless collider only once its owner moved.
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
    ProcessSettling();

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
    SweepFastBodies(e);
    ++_stepCount;

    // Dynamic bodies' poses to their transforms.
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
        const float settleSeconds = SettleSeconds + (CreepSettleSeconds - SettleSeconds) * creep;
        if ((actor->asleepSeconds >= settleSeconds || actor->restSeconds >= RestSeconds) &&
            e.toSettle.size() < e.toSettle.capacity()) {
            e.toSettle.push_back(actor);
        }
    }

    // Contacts: which collider pairs touch now, and which of them did not before. Pairs of
    // two resting sides (asleep, static) cannot have changed: they are carried over from
    // the last step instead of being read again, so settled debris costs next to nothing.
    // Pairs of two sides standing for good leave the pass altogether until one side wakes.
    e.scratch.clear();
    e.dormant.clear();
    const auto resting = [](const Collider* c) {
        const PhysicsActor* actor = c->State().actor;
        return actor != nullptr && !actor->body->isActive();
    };
    const auto standing = [](const Collider* c) {
        const PhysicsActor* actor = c->State().actor;
        return actor != nullptr && (actor->settled || actor->rigidbody == nullptr);
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < e.touching.size(); ++i) {
        const detail::ContactPair& pair = e.touching[i];
        if (standing(pair.a) && standing(pair.b)) {
            e.frozen.push_back(pair);
            continue;
        }
        if (resting(pair.a) && resting(pair.b)) e.dormant.push_back(pair);
        if (kept != i) e.touching[kept] = pair;
        ++kept;
    }
    e.touching.resize(kept);
    const int manifolds = e.dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = e.dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        if (!manifold->getBody0()->isActive() && !manifold->getBody1()->isActive()) continue;
        auto* actorA = static_cast<PhysicsActor*>(manifold->getBody0()->getUserPointer());
        auto* actorB = static_cast<PhysicsActor*>(manifold->getBody1()->getUserPointer());
        // A body moving faster than a creep that reaches settled debris wakes it; a body that has
        // moved long since it was set loose must be faster, so that the last pieces sliding down
        // a heap do not keep waking the rest of it.
        const auto knocks = [](const PhysicsActor& a) {
            if (!a.IsDynamic() || a.settled) return false;
            const float wake = WakeSpeed + (CreepWakeSpeed - WakeSpeed) * Creep(a);
            return a.body->getLinearVelocity().length2() > wake * wake;
        };
        if (actorA->settled && knocks(*actorB)) e.toWake.push_back(actorA);
        if (actorB->settled && knocks(*actorA)) e.toWake.push_back(actorB);
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            detail::ContactPair pair;
            pair.a = actorA->ColliderAt(point.m_index0);
            pair.b = actorB->ColliderAt(point.m_index1);
            if (pair.a == nullptr || pair.b == nullptr) continue;
            pair.point = point.getPositionWorldOnB();
            pair.normal = point.m_normalWorldOnB;
            pair.relativeVelocity = actorB->velocityBeforeStep - actorA->velocityBeforeStep;
            if (pair.b->Serial() < pair.a->Serial()) {
                std::swap(pair.a, pair.b);
                pair.normal = -pair.normal;
                pair.relativeVelocity = -pair.relativeVelocity;
            }
            e.scratch.push_back(pair);
        }
    }
    const auto same = [](const detail::ContactPair& x, const detail::ContactPair& y) { return x.a == y.a && x.b == y.b; };
    std::sort(e.scratch.begin(), e.scratch.end(), ByColliders);
    e.scratch.erase(std::unique(e.scratch.begin(), e.scratch.end(), same), e.scratch.end());
    e.merged.clear();
    std::merge(e.scratch.begin(), e.scratch.end(), e.dormant.begin(), e.dormant.end(), std::back_inserter(e.merged),
               ByColliders);
    e.merged.erase(std::unique(e.merged.begin(), e.merged.end(), same), e.merged.end());
    e.events.clear();
    auto before = e.touching.begin();
    for (const detail::ContactPair& pair : e.merged) {
        while (before != e.touching.end() && ByColliders(*before, pair)) ++before;
        if (before != e.touching.end() && same(*before, pair)) continue;
        detail::ContactEvent event;
        event.a.Reset(pair.a);
        event.b.Reset(pair.b);
        event.point = FromBullet(pair.point);
        event.normal = FromBullet(pair.normal);
        event.relativeVelocity = FromBullet(pair.relativeVelocity);
        e.events.push_back(std::move(event));
    }
    e.touching.swap(e.merged);
    for (const detail::ContactPair& pair : e.merged) {  // the pairs of the step before
        --pair.a->State().touchingPairs;
        --pair.b->State().touchingPairs;
    }
    for (const detail::ContactPair& pair : e.touching) {
        ++pair.a->State().touchingPairs;
        ++pair.b->State().touchingPairs;
    }
    ProcessSettling();

    // Handlers run after Bullet is done, so they may move, disable or destroy anything.
    const auto notify = [](SceneObject& object, const Collision& collision) {
        Ref<SceneObject> alive(object);
        for (std::size_t i = 0; alive && i < object.Components().size(); ++i) {
            Component* component = object.Components()[i].get();
            if (!component->IsActiveAndEnabled()) continue;
            auto* handler = dynamic_cast<ICollisionHandler*>(component);
            if (handler == nullptr) continue;
            try {
                handler->OnCollisionEnter(collision);
            } catch (const std::exception& ex) {
                Log::Error(component->Describe() + " OnCollisionEnter failed: " + ex.what());
            } catch (...) {
                Log::Error(component->Describe() + " OnCollisionEnter failed with a non-standard exception");
            }
        }
    };
    const auto tell = [&notify](Collider& self, Collider& other, const Vector3& point, const Vector3& normal,
                                const Vector3& relativeVelocity) {
        Collision collision;
        collision.collider = &other;
        collision.rigidbody = other.State().actor != nullptr ? other.State().actor->rigidbody : other.AttachedRigidbody();
        collision.transform = collision.rigidbody != nullptr ? &collision.rigidbody->GetTransform() : &other.GetTransform();
        collision.thisCollider = &self;
        collision.point = point;
        collision.normal = normal;
        collision.relativeVelocity = relativeVelocity;
        Rigidbody* body = self.State().actor != nullptr ? self.State().actor->rigidbody : self.AttachedRigidbody();
        Ref<SceneObject> bodyObject(body != nullptr && &body->Owner() != &self.Owner() ? &body->Owner() : nullptr);
        notify(self.Owner(), collision);
        if (SceneObject* o = bodyObject.Get()) notify(*o, collision);
    };
    for (std::size_t i = 0; i < e.events.size(); ++i) {
        detail::ContactEvent& event = e.events[i];
        if (event.a && event.b) tell(*event.a, *event.b, event.point, event.normal, event.relativeVelocity);
        if (event.a && event.b) tell(*event.b, *event.a, event.point, -event.normal, -event.relativeVelocity);
    }
    e.events.clear();

    // Bodies that fell off the world leave it; their objects stay, switched off.
    for (Ref<SceneObject>& fallen : e.fallen) {
        if (SceneObject* object = fallen.Get()) object->SetActive(false);
    }
    e.fallen.clear();
}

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

// --- Queries --------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggers triggers) {
    const float length = std::min(maxDistance, LongestRay);
    const float directionLength = glm::length(ray.direction);
    if (!(length > 0.0f) || !(directionLength > 0.0f) || layerMask == 0) return false;
    const Vector3 direction = ray.direction / directionLength;
    const btVector3 from = ToBullet(ray.origin);
    const btVector3 to = ToBullet(ray.origin + direction * length);

    static thread_local RayWalk walk;
    walk.layerMask = layerMask;
    walk.hitTriggers = HitsTriggers(triggers);
    walk.Begin(from, to);
    _engine->broadphase.rayTest(from, to, walk);
    if (walk.bestCollider == nullptr) return false;

    const float fraction = walk.closest.m_closestHitFraction;
    hit.distance = fraction * length;
    hit.point = ray.origin + direction * hit.distance;
    hit.normal = glm::normalize(FromBullet(walk.closest.m_hitNormalWorld));
    hit.collider = walk.bestCollider;
    hit.rigidbody = walk.bestActor->rigidbody;
    hit.transform = hit.rigidbody != nullptr ? &hit.rigidbody->GetTransform() : &hit.collider->GetTransform();
    return true;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                                QueryTriggers triggers) {
    RaycastHit hit;
    if (!Raycast(ray, hit, maxDistance, layerMask, triggers)) return std::nullopt;
    return hit;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& centre, float radius, Collider** results, int bufferSize,
                                        int layerMask, QueryTriggers triggers) {
    if (results == nullptr || bufferSize <= 0 || radius < 0.0f || layerMask == 0) return 0;
    detail::PhysicsEngine& e = *_engine;
    const btVector3 c = ToBullet(centre);
    const btDbvtVolume volume = btDbvtVolume::FromCR(c, radius);
    const bool hitTriggers = HitsTriggers(triggers);
    int count = 0;
    for (const btDbvt& tree : e.broadphase.m_sets) {
        if (tree.m_root == nullptr) continue;
        e.stack.clear();
        e.stack.push_back(tree.m_root);
        while (!e.stack.empty()) {
            const btDbvtNode* node = e.stack.back();
            e.stack.pop_back();
            if (!Intersect(node->volume, volume)) continue;
            if (node->isinternal()) {
                e.stack.push_back(node->childs[0]);
                e.stack.push_back(node->childs[1]);
                continue;
            }
            const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            if (!hitTriggers && (proxy->m_collisionFilterGroup & TriggerGroup) != 0) continue;
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object == nullptr) continue;  // gone, still in the tree until the removals end
            const auto* actor = static_cast<const PhysicsActor*>(object->getUserPointer());
            const btTransform& pose = object->getWorldTransform();
            const int children = actor->compound->getNumChildShapes();
            for (int i = 0; i < children; ++i) {
                Collider* collider = actor->ColliderAt(i);
                if (!PhysicsLayers::Contains(layerMask, collider->Owner().Layer())) continue;
                if (!SphereTouches(collider->State(), pose * actor->compound->getChildTransform(i), c, radius)) continue;
                results[count++] = collider;
                if (count == bufferSize) return count;
            }
        }
    }
    return count;
}

}  // namespace engine
