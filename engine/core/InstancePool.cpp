/*
 * Reuses scene objects instead of making and destroying them. Taking one prefers an idle instance,
 * then a held one, and makes a new one last. Giving one back just marks its PooledInstance tag;
 * the tag does the actual return in its late update. The lists keep references to objects that may
 * be destroyed elsewhere, so entries are checked or pruned before use.
 */
#include "engine/core/InstancePool.h"

#include <vector>

#include "engine/core/PooledInstance.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {

// The tags reach this state through a weak pointer, so an instance can find out that its pool has
// gone.
struct InstancePoolState {
    InstancePool::Make make;
    std::vector<Ref<SceneObject>> idle;  // deactivated, ready to be taken
    std::vector<Ref<SceneObject>> held;  // made under an inactive holder, never brought to life
    std::size_t made = 0;                // made and not destroyed
    std::vector<Ref<SceneObject>> all;   // every instance made, for MadeCount and the destructor
};

}  // namespace detail

namespace {

PooledInstance* TagOf(SceneObject& instance) { return instance.GetComponent<PooledInstance>(); }

// Compacts the list in place, keeping its order: with [a, gone, c], c moves to slot 1 and the list
// shrinks to two.
void DropGone(std::vector<Ref<SceneObject>>& list) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SceneObject* o = list[i].Get();
        if (o == nullptr || o->IsBeingDestroyed()) continue;
        if (kept != i) list[kept] = list[i];
        ++kept;
    }
    list.resize(kept);
}

}  // namespace

// --- PooledInstance -------------------------------------------------------------------------

void PooledInstance::OnLateUpdate() {
    if (_released || (_hasDeadline && GetWorld().GetClock().Time() >= _deadline)) ReturnToPool();
}

// Clears both release marks first, so an old request can't end the next use. If the pool has gone,
// the instance is destroyed instead.
void PooledInstance::ReturnToPool() {
    _released = false;
    _hasDeadline = false;
    const std::shared_ptr<detail::InstancePoolState> pool = _pool.lock();
    if (!pool) {
        GetWorld().Destroy(Owner());
        return;
    }
    _inPool = true;
    Owner().SetActive(false);
    pool->idle.emplace_back(&Owner());
}

// --- InstancePool ---------------------------------------------------------------------------

InstancePool::InstancePool(Make make) : _state(std::make_shared<detail::InstancePoolState>()) {
    _state->make = std::move(make);
    _state->idle.reserve(16);
    _state->all.reserve(16);
}

// Instances in play are left alone here; their tags destroy them when they are next due to return.
InstancePool::~InstancePool() {
    for (const std::vector<Ref<SceneObject>>* list : {&_state->idle, &_state->held}) {
        for (const Ref<SceneObject>& ref : *list) {
            SceneObject* o = ref.Get();
            if (o != nullptr && !o->IsBeingDestroyed() && World::HasCurrent()) World::Current().Destroy(*o);
        }
    }
}

// The most recently returned instance is handed out first. Stale or untagged entries are dropped
// on the way.
SceneObject& InstancePool::Take() {
    std::vector<Ref<SceneObject>>& idle = _state->idle;
    while (!idle.empty()) {
        SceneObject* o = idle.back().Get();
        idle.pop_back();
        if (o == nullptr || o->IsBeingDestroyed()) continue;  // went with its scene, or destroyed
        PooledInstance* tag = TagOf(*o);
        if (tag == nullptr) continue;
        tag->_inPool = false;
        // A release mark or deadline left standing would send the instance back at its next late
        // update.
        tag->_released = false;
        tag->_hasDeadline = false;
        o->SetActive(true);
        return *o;
    }
    std::vector<Ref<SceneObject>>& held = _state->held;
    while (!held.empty()) {
        SceneObject* o = held.back().Get();
        held.pop_back();
        if (o == nullptr || o->IsBeingDestroyed()) continue;
        PooledInstance* tag = TagOf(*o);
        if (tag == nullptr) continue;
        tag->_inPool = false;
        // Its first time in play: at its scene's root as made, it comes to life now.
        o->GetTransform().SetParent(nullptr, false);
        return *o;
    }
    SceneObject& made = _state->make();
    auto& tag = made.AddComponent<PooledInstance>();
    tag._pool = _state;
    // Pruning before each append keeps the list from growing with instances that were destroyed.
    DropGone(_state->all);
    _state->all.emplace_back(&made);
    return made;
}

// Instances are kept out until the total is reached, because one returned inside the loop would
// simply be taken again. With 2 idle and a count of 5, two Takes empty the pool and three more
// make new ones; then all five go back at once, without waiting for a late update.
void InstancePool::Prewarm(std::size_t count) {
    std::vector<SceneObject*> taken;
    while (IdleCount() + taken.size() < count) taken.push_back(&Take());
    for (SceneObject* o : taken) {
        PooledInstance* tag = TagOf(*o);
        if (tag != nullptr) tag->ReturnToPool();
    }
}

// Tops up the held instances to `count`; idle ones don't count towards it. With 4 held, 7 alive in
// all and a count of 10, it makes 6 more and reserves room for 13.
void InstancePool::Stock(std::size_t count, Transform& holder, const MakeHeld& make) {
    DropGone(_state->held);
    DropGone(_state->all);
    if (_state->held.size() >= count) return;
    const std::size_t more = count - _state->held.size();
    // Room for every instance to be idle at once, so that returns allocate nothing either.
    const std::size_t total = _state->all.size() + more;
    _state->all.reserve(total);
    _state->idle.reserve(total);
    _state->held.reserve(count);
    // Held instances move to the scene's root when taken, so room is reserved there as well.
    if (Scene* scene = holder.Owner().GetScene()) scene->ReserveRoots(more);
    while (_state->held.size() < count) {
        SceneObject& made = make(holder);
        auto& tag = made.AddComponent<PooledInstance>();
        tag._pool = _state;
        // Marks the instance as pooled, so releasing it has no effect until Take hands it out.
        tag._inPool = true;
        _state->all.emplace_back(&made);
        _state->held.emplace_back(&made);
    }
}

std::size_t InstancePool::IdleCount() const {
    DropGone(_state->idle);
    DropGone(_state->held);
    return _state->idle.size() + _state->held.size();
}

std::size_t InstancePool::MadeCount() const {
    DropGone(_state->all);
    return _state->all.size();
}

// An untagged object is destroyed straight away. A tagged one stays active until its late update,
// and releasing it twice before then is harmless.
void InstancePool::Release(SceneObject& instance) {
    PooledInstance* tag = TagOf(instance);
    if (tag == nullptr) {
        if (!instance.IsBeingDestroyed()) World::Current().Destroy(instance);
        return;
    }
    if (tag->_inPool) return;
    tag->_released = true;
}

// A later call replaces the earlier deadline. At time 12 with 3 seconds, the instance goes back in
// the first late update at time 15 or beyond, or sooner if Release is called.
void InstancePool::ReleaseAfter(SceneObject& instance, float seconds) {
    PooledInstance* tag = TagOf(instance);
    if (tag == nullptr) {
        if (!instance.IsBeingDestroyed()) World::Current().Destroy(instance, seconds);
        return;
    }
    if (tag->_inPool) return;
    tag->_hasDeadline = true;
    tag->_deadline = World::Current().GetClock().Time() + seconds;
}

}  // namespace engine
