/*
 * Keeps ready-made effects on one shelf per kind and lends them out. OnCreate publishes the pool
 * and points each shelf at its template field, OnStart builds and fills the instance pools, and
 * Spawn and Release then move objects out and back while keeping the playing count. Until OnStart
 * has run, or for a kind with no template, a shelf has no pool and Spawn returns nullptr.
 */
#include "game/environment/EffectPool.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/environment/PooledEffect.h"

namespace game {

EffectPool* EffectPool::_current = nullptr;

// Cleared only while it still names this pool, so the end of an older pool leaves a newer one
// published.
EffectPool::~EffectPool() {
    if (_current == this) _current = nullptr;
}

EffectPool* EffectPool::Current() { return _current; }

void EffectPool::DescribeFields(engine::FieldSet<EffectPool>& f) {
    f.Optional("explosion", &EffectPool::explosion)
        .Optional("fire", &EffectPool::fire)
        .Optional("dust", &EffectPool::dust)
        .Optional("sparks", &EffectPool::sparks)
        .Optional("blood", &EffectPool::blood)
        .Optional("explosionCount", &EffectPool::explosionCount)
        .Optional("fireCount", &EffectPool::fireCount)
        .Optional("impactCount", &EffectPool::impactCount)
        .Optional("bloodCount", &EffectPool::bloodCount);
}

void EffectPool::OnCreate() {
    _current = this;
    // The shelf holds the address of the template field, not its value, so OnStart sees whatever
    // the field holds by then.
    _shelves[static_cast<std::size_t>(EEffect::Explosion)].source = &explosion;
    _shelves[static_cast<std::size_t>(EEffect::Fire)].source = &fire;
    _shelves[static_cast<std::size_t>(EEffect::Dust)].source = &dust;
    _shelves[static_cast<std::size_t>(EEffect::Sparks)].source = &sparks;
    _shelves[static_cast<std::size_t>(EEffect::Blood)].source = &blood;
}

void EffectPool::OnStart() {
    // Made before play, so that a blast in play only switches things on.
    const std::pair<EEffect, int> counts[] = {{EEffect::Explosion, explosionCount}, {EEffect::Fire, fireCount},
                                              {EEffect::Dust, impactCount},         {EEffect::Sparks, impactCount},
                                              {EEffect::Blood, bloodCount}};
    for (const auto& [kind, count] : counts) {
        Shelf& shelf = ShelfOf(kind);
        if (shelf.source == nullptr || !*shelf.source) continue;
        shelf.pool = std::make_unique<engine::InstancePool>([this, kind = kind]() -> engine::SceneObject& { return Make(kind); });
        // A negative count is taken as 0: the pool is still built, and makes its first effect when
        // Spawn asks for one.
        shelf.pool->Prewarm(static_cast<std::size_t>(std::max(count, 0)));
    }
}

void EffectPool::OnDestroy() {
    if (_current == this) _current = nullptr;
}

engine::SceneObject& EffectPool::Make(EEffect kind) {
    Shelf& shelf = ShelfOf(kind);
    engine::SceneObject& object = GetWorld().Instantiate(**shelf.source, &GetTransform());
    PooledEffect* effect = object.GetComponent<PooledEffect>();
    if (effect == nullptr) effect = &object.AddComponent<PooledEffect>();
    // Release picks the shelf by the effect's kind, so the effect is bound to it before it is ever
    // lent out.
    effect->SetPool(this, kind);
    // Its bursts emitted once as it came to life, sizing their storage; that first play is
    // not shown.
    effect->ClearParticles();
    return object;
}

engine::SceneObject* EffectPool::Spawn(EEffect kind, const engine::Vector3& position, const engine::Quaternion& rotation) {
    Shelf& shelf = ShelfOf(kind);
    if (!shelf.pool) return nullptr;
    engine::SceneObject& object = shelf.pool->Take();
    // Moved before Restart, so that the new play begins at the requested place.
    object.GetTransform().SetPositionAndRotation(position, rotation);
    PooledEffect* effect = object.GetComponent<PooledEffect>();
    // Switched on where it was left: played again from here.
    if (effect != nullptr) effect->Restart();
    ++shelf.playing;
    return &object;
}

void EffectPool::Release(PooledEffect& effect) {
    Shelf& shelf = ShelfOf(effect.Kind());
    // Floored at 0, so a release without a matching Spawn cannot make the count negative: from 1,
    // two releases give 0 and 0.
    shelf.playing = std::max(0, shelf.playing - 1);
    engine::InstancePool::Release(effect.Owner());
}

int EffectPool::Available(EEffect kind) const {
    const Shelf& shelf = ShelfOf(kind);
    return shelf.pool ? static_cast<int>(shelf.pool->IdleCount()) : 0;
}

int EffectPool::Playing(EEffect kind) const { return ShelfOf(kind).playing; }

int EffectPool::Made(EEffect kind) const {
    const Shelf& shelf = ShelfOf(kind);
    return shelf.pool ? static_cast<int>(shelf.pool->MadeCount()) : 0;
}

}  // namespace game
