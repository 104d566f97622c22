#include "game/environment/EffectPool.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/environment/PooledEffect.h"

namespace game {

EffectPool* EffectPool::_current = nullptr;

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
        // Room for twice the warm count: a pool that runs dry once keeps what it made.
        shelf.waiting.reserve(static_cast<std::size_t>(std::max(count, 1) * 2));
        for (int i = 0; i < count; ++i) {
            PooledEffect* effect = Make(kind);
            if (effect == nullptr) break;
            shelf.waiting.emplace_back(effect);
        }
    }
}

void EffectPool::OnDestroy() {
    if (_current == this) _current = nullptr;
}

PooledEffect* EffectPool::Make(EEffect kind) {
    Shelf& shelf = ShelfOf(kind);
    if (shelf.source == nullptr || !*shelf.source) return nullptr;
    engine::SceneObject& object = GetWorld().Instantiate(**shelf.source, &GetTransform());
    PooledEffect* effect = object.GetComponent<PooledEffect>();
    if (effect == nullptr) effect = &object.AddComponent<PooledEffect>();
    effect->SetPool(this, kind);
    // Its bursts emitted once as it came to life, sizing their storage; that first play is
    // not shown.
    effect->ClearParticles();
    object.SetActive(false);
    ++shelf.made;
    return effect;
}

engine::SceneObject* EffectPool::Spawn(EEffect kind, const engine::Vector3& position, const engine::Quaternion& rotation) {
    Shelf& shelf = ShelfOf(kind);
    PooledEffect* effect = nullptr;
    while (effect == nullptr && !shelf.waiting.empty()) {
        effect = shelf.waiting.back().Get();
        shelf.waiting.pop_back();
    }
    if (effect == nullptr) effect = Make(kind);
    if (effect == nullptr) return nullptr;
    engine::SceneObject& object = effect->Owner();
    // Placed before it is switched on: its bursts emit from where they are on enable.
    object.GetTransform().SetPositionAndRotation(position, rotation);
    ++shelf.playing;
    object.SetActive(true);
    return &object;
}

void EffectPool::Release(PooledEffect& effect) {
    Shelf& shelf = ShelfOf(effect.Kind());
    shelf.playing = std::max(0, shelf.playing - 1);
    shelf.waiting.emplace_back(&effect);
}

int EffectPool::Available(EEffect kind) const { return static_cast<int>(ShelfOf(kind).waiting.size()); }

int EffectPool::Playing(EEffect kind) const { return ShelfOf(kind).playing; }

int EffectPool::Made(EEffect kind) const { return ShelfOf(kind).made; }

}  // namespace game
