// The Bullet world behind a PhysicsWorld, and the upkeep of its broadphase: new proxies filed
// in an order that keeps Bullet's trees shallow, and many leaving proxies taken out together.
#include <algorithm>
#include <cstdint>

#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsMemory.h"

namespace engine {
namespace detail {


PhysicsEngine::PhysicsEngine()
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    PhysicsMemory::Install();  // done before main already; named here so that it is linked in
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
}  // namespace engine
