// Which colliders touch after a step, which of those contacts are new, and telling the new ones
// to the collision handlers of both sides. Pairs are kept sorted by the colliders' serial
// numbers, so the same input gives the same callbacks in the same order in every run.
#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ICollisionHandler.h"
#include "engine/physics/PhysicsPasses.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace detail {

namespace {

bool SamePair(const ContactPair& x, const ContactPair& y) { return x.a == y.a && x.b == y.b; }

// Sorts out the pairs of the last step: pairs of two sides standing for good move to `frozen`
// (they leave the pass until one side wakes); pairs of two resting sides (asleep, static) are
// copied to `dormant`, to be carried over unread, since they cannot have changed.
void CarryOverRestingPairs(PhysicsEngine& e) {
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
        const ContactPair& pair = e.touching[i];
        if (standing(pair.a) && standing(pair.b)) {
            e.frozen.push_back(pair);
            continue;
        }
        if (resting(pair.a) && resting(pair.b)) e.dormant.push_back(pair);
        if (kept != i) e.touching[kept] = pair;
        ++kept;
    }
    e.touching.resize(kept);
}

// Reads Bullet's manifolds with an awake side into `scratch` (sorted, each pair once, `a`
// before `b` by serial number), and lists in `toWake` the settled bodies a fast one knocked.
void ReadManifolds(PhysicsEngine& e) {
    e.scratch.clear();
    const int manifolds = e.dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = e.dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        if (!manifold->getBody0()->isActive() && !manifold->getBody1()->isActive()) continue;
        auto* actorA = static_cast<PhysicsActor*>(manifold->getBody0()->getUserPointer());
        auto* actorB = static_cast<PhysicsActor*>(manifold->getBody1()->getUserPointer());
        if (actorA->settled && Knocks(*actorB)) e.toWake.push_back(actorA);
        if (actorB->settled && Knocks(*actorA)) e.toWake.push_back(actorB);
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ContactPair pair;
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
    std::sort(e.scratch.begin(), e.scratch.end(), ByColliders);
    e.scratch.erase(std::unique(e.scratch.begin(), e.scratch.end(), SamePair), e.scratch.end());
}

// Makes the read and carried-over pairs the touching ones, queues in `events` those that did
// not touch before, and keeps each collider's count of pairs in step.
void ReplaceTouchingPairs(PhysicsEngine& e) {
    e.merged.clear();
    std::merge(e.scratch.begin(), e.scratch.end(), e.dormant.begin(), e.dormant.end(), std::back_inserter(e.merged),
               ByColliders);
    e.merged.erase(std::unique(e.merged.begin(), e.merged.end(), SamePair), e.merged.end());
    e.events.clear();
    auto before = e.touching.begin();
    for (const ContactPair& pair : e.merged) {
        while (before != e.touching.end() && ByColliders(*before, pair)) ++before;
        if (before != e.touching.end() && SamePair(*before, pair)) continue;
        ContactEvent event;
        event.a.Reset(pair.a);
        event.b.Reset(pair.b);
        event.point = FromBullet(pair.point);
        event.normal = FromBullet(pair.normal);
        event.relativeVelocity = FromBullet(pair.relativeVelocity);
        e.events.push_back(std::move(event));
    }
    e.touching.swap(e.merged);
    for (const ContactPair& pair : e.merged) {  // the pairs of the step before
        --pair.a->State().touchingPairs;
        --pair.b->State().touchingPairs;
    }
    for (const ContactPair& pair : e.touching) {
        ++pair.a->State().touchingPairs;
        ++pair.b->State().touchingPairs;
    }
}

// Every enabled collision handler on `object`, each caught on its own; stops if one of them
// destroys the object.
void NotifyHandlers(SceneObject& object, const Collision& collision) {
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
}

// One side of a contact: the handlers on `self`'s object, then those on its body's object.
void TellSide(Collider& self, Collider& other, const Vector3& point, const Vector3& normal,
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
    NotifyHandlers(self.Owner(), collision);
    if (SceneObject* o = bodyObject.Get()) NotifyHandlers(*o, collision);
}

}  // namespace

// Contact pairs are ordered by the colliders' serial numbers, not their addresses: the same
// input gives the same callbacks in the same order in every run.
bool ByColliders(const ContactPair& x, const ContactPair& y) {
    if (x.a != y.a) return x.a->Serial() < y.a->Serial();
    return x.b->Serial() < y.b->Serial();
}

// The frozen pairs of a body waking go back among the touching ones, so that Bullet meeting
// them again is no new contact.
void ThawContacts(PhysicsEngine& engine, const PhysicsActor& actor) {
    if (engine.frozen.empty()) return;
    const auto mine = [&actor](const ContactPair& p) {
        return p.a->State().actor == &actor || p.b->State().actor == &actor;
    };
    const auto firstThawed = std::stable_partition(engine.frozen.begin(), engine.frozen.end(),
                                                   [&mine](const ContactPair& p) { return !mine(p); });
    if (firstThawed == engine.frozen.end()) return;
    std::sort(firstThawed, engine.frozen.end(), ByColliders);
    const auto middle = static_cast<std::ptrdiff_t>(engine.touching.size());
    engine.touching.insert(engine.touching.end(), firstThawed, engine.frozen.end());
    engine.frozen.erase(firstThawed, engine.frozen.end());
    std::inplace_merge(engine.touching.begin(), engine.touching.begin() + middle, engine.touching.end(), ByColliders);
}

// The pairs a leaving collider was in. Most colliders leaving (a level's props as it unloads)
// touch nothing, and their count says so without a pass over every pair.
void ForgetContacts(PhysicsEngine& engine, const Collider* collider) {
    if (collider->State().touchingPairs == 0) return;
    for (std::vector<ContactPair>* pairs : {&engine.touching, &engine.frozen}) {
        pairs->erase(std::remove_if(pairs->begin(), pairs->end(),
                                    [collider](const ContactPair& p) {
                                        if (p.a != collider && p.b != collider) return false;
                                        --(p.a == collider ? p.b : p.a)->State().touchingPairs;
                                        return true;
                                    }),
                     pairs->end());
    }
    collider->State().touchingPairs = 0;
}

void CollectContacts(PhysicsEngine& e) {
    CarryOverRestingPairs(e);
    ReadManifolds(e);
    ReplaceTouchingPairs(e);
}

void DispatchContacts(PhysicsEngine& e) {
    for (std::size_t i = 0; i < e.events.size(); ++i) {
        ContactEvent& event = e.events[i];
        if (event.a && event.b) TellSide(*event.a, *event.b, event.point, event.normal, event.relativeVelocity);
        if (event.a && event.b) TellSide(*event.b, *event.a, event.point, -event.normal, -event.relativeVelocity);
    }
    e.events.clear();
}

}  // namespace detail
}  // namespace engine
