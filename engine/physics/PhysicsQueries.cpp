// Ray casts and sphere overlaps. They walk Bullet's broadphase themselves and test each
// compound child exactly: that lets layers and triggers be filtered per collider, at once,
// and keeps the queries free of the allocations Bullet's own contact tests make.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <glm/glm.hpp>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsPasses.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::ColliderState;
using detail::FromBullet;
using detail::PhysicsActor;
using detail::ToBullet;
using detail::TriggerGroup;

namespace {

// Raycast takes the smaller of this and the caller's distance, so an infinite maxDistance still
// gives a finite end point and a usable hit fraction.
constexpr float LongestRay = 100000.0f;  // world units; "infinite" rays stop here

// --- Exact sphere tests against each kind of shape ------------------------------------------

bool SphereTouches(const ColliderState& s, const btTransform& pose, const btVector3& centre, float radius) {
    // Each case measures from the sphere's centre to the nearest point of the shape, and equality
    // counts as touching. A radius of zero therefore tests a single point.
    switch (s.kind) {
        case detail::ShapeKind::Sphere: {
            const float reach = radius + s.radius;
            return (pose.getOrigin() - centre).length2() <= reach * reach;
        }
        case detail::ShapeKind::Box: {
            // In the box's own frame the nearest point is the centre clamped to the half extents.
            // With half extents of 1, a centre at local (3, 0, 0) clamps to (1, 0, 0), so the
            // squared distance is 4 and a radius of 2 just touches. A centre inside the box clamps
            // to itself, at distance 0.
            const btVector3 local = pose.invXform(centre);
            const btVector3& h = s.halfExtents;
            const btVector3 nearest(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                                    std::clamp(local.z(), -h.z(), h.z()));
            return (local - nearest).length2() <= radius * radius;
        }
        case detail::ShapeKind::Capsule: {
            btVector3 local = pose.invXform(centre);
            btVector3 nearest(0, 0, 0);
            // A capsule is a segment along one local axis, thickened by its radius. Only that
            // coordinate is clamped; the other two stay 0, on the segment.
            nearest[s.axis] = std::clamp(local[s.axis], -s.halfSegment, s.halfSegment);
            const float reach = radius + s.radius;
            return (local - nearest).length2() <= reach * reach;
        }
        case detail::ShapeKind::Hull: {
            btGjkEpaSolver2::sResults results;
            // The centre goes in as a point with no margin, and the distance comes back negative
            // inside the hull, so a sphere wholly within it touches too.
            const btScalar distance = btGjkEpaSolver2::SignedDistance(
                centre, 0.0f, static_cast<const btConvexShape*>(s.shape.get()), pose, results);
            return distance <= radius;
        }
    }
    return false;
}

// Broadphase ray walk: every proxy the ray's box meets is tested child by child.
struct RayWalk final : btBroadphaseRayCallback {
    btTransform from;
    btTransform to;
    int layerMask = 0;
    bool hitTriggers = true;
    // Holds the nearest hit so far. The points given here are placeholders that Begin replaces.
    btCollisionWorld::ClosestRayResultCallback closest{btVector3(0, 0, 0), btVector3(0, 0, 0)};
    Collider* bestCollider = nullptr;
    PhysicsActor* bestActor = nullptr;

    // Resets what an earlier cast left behind and must run before each rayTest. The hit normal is
    // not reset, as it is read only after a new hit has written it.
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
        // The direction is scaled to unit length so that m_lambda_max, the limit of the tree walk,
        // is in world units.
        m_lambda_max = direction.length();
        direction /= m_lambda_max;
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse instead of a division by
            // zero. The signs tell the box test which side of a box the ray enters on each axis.
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f ? 1u : 0u;
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // The group belongs to the whole actor, so one look rules out all its children.
        if (!hitTriggers && (proxy->m_collisionFilterGroup & TriggerGroup) != 0) return true;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == nullptr) return true;  // gone, still in the tree until the removals end
        auto* actor = static_cast<PhysicsActor*>(object->getUserPointer());
        const btTransform& pose = object->getWorldTransform();
        const int children = actor->compound->getNumChildShapes();
        for (int i = 0; i < children; ++i) {
            const btCollisionShape* shape = actor->compound->getChildShape(i);
            const auto* collider = static_cast<const Collider*>(shape->getUserPointer());
            // Layers are checked per child, since the colliders of one compound can have owners on
            // different layers.
            if (!PhysicsLayers::Contains(layerMask, collider->Owner().Layer())) continue;
            const btScalar before = closest.m_closestHitFraction;
            btCollisionWorld::rayTestSingle(from, to, object, shape, pose * actor->compound->getChildTransform(i),
                                            closest);
            // The fraction falls only when this child was hit nearer than anything before. After a
            // hit at 0.4, a child at 0.6 leaves it at 0.4 and the best collider stays.
            if (closest.m_closestHitFraction < before) {
                bestCollider = const_cast<Collider*>(collider);
                bestActor = actor;
            }
        }
        return true;
    }
};

}  // namespace

// --- Queries --------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggers triggers) {
    const float length = std::min(maxDistance, LongestRay);
    const float directionLength = glm::length(ray.direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative lengths.
    // On this or any other false return, hit is left untouched.
    if (!(length > 0.0f) || !(directionLength > 0.0f) || layerMask == 0) return false;
    // Distances are in world units whatever the length of ray.direction: a direction of (0, 0, 5)
    // with a length of 10 ends 10 units away, not 50.
    const Vector3 direction = ray.direction / directionLength;
    const btVector3 from = ToBullet(ray.origin);
    const btVector3 to = ToBullet(ray.origin + direction * length);

    // One walk per thread is kept between casts, so each setting must be written again before
    // rayTest: the filters here, the rest in Begin.
    static thread_local RayWalk walk;
    walk.layerMask = layerMask;
    walk.hitTriggers = HitsTriggers(triggers);
    walk.Begin(from, to);
    _engine->broadphase.rayTest(from, to, walk);
    if (walk.bestCollider == nullptr) return false;

    const float fraction = walk.closest.m_closestHitFraction;
    // The fraction runs along the clamped length, not maxDistance: 0.25 of a 40 unit ray is 10
    // units.
    hit.distance = fraction * length;
    hit.point = ray.origin + direction * hit.distance;
    hit.normal = glm::normalize(FromBullet(walk.closest.m_hitNormalWorld));
    hit.collider = walk.bestCollider;
    hit.rigidbody = walk.bestActor->rigidbody;
    // A collider of a body reports the body's transform, one without a body its own.
    hit.transform = hit.rigidbody != nullptr ? &hit.rigidbody->GetTransform() : &hit.collider->GetTransform();
    return true;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                                QueryTriggers triggers) {
    RaycastHit hit;
    if (!Raycast(ray, hit, maxDistance, layerMask, triggers)) return std::nullopt;
    return hit;
}

// Fills results in tree order, not by distance, and returns how many were written; entries beyond
// that are not touched. A return equal to bufferSize can mean that more colliders overlap.
int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& centre, float radius, Collider** results, int bufferSize,
                                        int layerMask, QueryTriggers triggers) {
    if (results == nullptr || bufferSize <= 0 || radius < 0.0f || layerMask == 0) return 0;
    detail::PhysicsEngine& e = *_engine;
    const btVector3 c = ToBullet(centre);
    // A box around the sphere, used only to pick candidates; SphereTouches decides.
    const btDbvtVolume volume = btDbvtVolume::FromCR(c, radius);
    const bool hitTriggers = HitsTriggers(triggers);
    int count = 0;
    // Bullet's broadphase keeps moving and resting proxies in separate trees, so both must be
    // searched.
    for (const btDbvt& tree : e.broadphase.m_sets) {
        if (tree.m_root == nullptr) continue;
        // The stack is the engine's and is reused, so one overlap must finish before another
        // starts on the same world.
        e.stack.clear();
        e.stack.push_back(tree.m_root);
        while (!e.stack.empty()) {
            const btDbvtNode* node = e.stack.back();
            e.stack.pop_back();
            if (!Intersect(node->volume, volume)) continue;
            // A node's children and its data share storage in Bullet, so data may be read only
            // once the node is known to be a leaf.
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
                // The same index picks the collider and the child transform below, so the actor's
                // colliders must stay in the order of the compound's children.
                Collider* collider = actor->ColliderAt(i);
                if (!PhysicsLayers::Contains(layerMask, collider->Owner().Layer())) continue;
                if (!SphereTouches(collider->State(), pose * actor->compound->getChildTransform(i), c, radius)) continue;
                results[count++] = collider;
                // Checked right after the write, so the next one cannot pass the end: with a
                // buffer of 4, the fourth collider goes to results[3] and the search stops.
                if (count == bufferSize) return count;
            }
        }
    }
    return count;
}

}  // namespace engine
