#include "game/environment/PooledEffect.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Billboard.h"
#include "engine/render/ParticleBurst.h"
#include "engine/time/Clock.h"
#include "game/environment/EffectPool.h"

namespace game {

void PooledEffect::DescribeFields(engine::FieldSet<PooledEffect>& f) {
    f.Optional("lifetime", &PooledEffect::lifetime)
        .Optional("burnSeconds", &PooledEffect::burnSeconds)
        .Optional("flash", &PooledEffect::flash)
        .Optional("flashSeconds", &PooledEffect::flashSeconds)
        .Optional("flashStartScale", &PooledEffect::flashStartScale)
        .Optional("flashEndScale", &PooledEffect::flashEndScale);
}

void PooledEffect::SetPool(EffectPool* pool, EEffect kind) {
    _pool.Reset(pool);
    _kind = kind;
}

void PooledEffect::OnCreate() {
    // Found once, when the effect is made: every later play walks this list only.
    for (engine::ParticleBurst* burst : Owner().GetComponentsInChildren<engine::ParticleBurst>(true)) {
        _emitters.push_back(Emitter{burst, burst->emissionRate});
    }
    if (flash) {
        _flashSize = flash->size;
        _flashColor = flash->color;
    }
}

void PooledEffect::Restart() {
    for (Emitter& e : _emitters) {
        e.burst->Clear();
        e.burst->Play();
    }
    OnEnable();
}

void PooledEffect::OnEnable() {
    _age = 0.0f;
    _stopped = false;
    _finished = false;
    for (Emitter& e : _emitters) e.burst->emissionRate = e.rate;
    if (flash) {
        flash->size = _flashSize * flashStartScale;
        flash->color = _flashColor;
    }
}

bool PooledEffect::HasLiveParticles() const {
    for (const Emitter& e : _emitters) {
        if (e.burst->IsAlive()) return true;
    }
    return false;
}

void PooledEffect::ClearParticles() {
    for (Emitter& e : _emitters) {
        e.burst->Stop();
        e.burst->Clear();
    }
}

void PooledEffect::OnUpdate() {
    _age += engine::Clock::Current().DeltaTime();

    if (flash) {
        const float t = flashSeconds > 0.0f ? std::min(_age / flashSeconds, 1.0f) : 1.0f;
        flash->size = _flashSize * (flashStartScale + (flashEndScale - flashStartScale) * t);
        engine::Color c = _flashColor;
        c.a *= (1.0f - t) * (1.0f - t);
        flash->color = c;
    }

    // The fire burns down: continuous emitters thin out, then stop; what they made plays out.
    if (!_stopped) {
        const float span = burnSeconds > 0.0f ? burnSeconds : lifetime;
        const float left = span > 0.0f ? std::max(0.0f, 1.0f - _age / span) : 0.0f;
        for (Emitter& e : _emitters) {
            if (e.rate > 0.0f) e.burst->emissionRate = e.rate * left;
        }
        if (left <= 0.0f) {
            for (Emitter& e : _emitters) e.burst->Stop();
            _stopped = true;
        }
    }

    if (_age >= lifetime && _stopped && !HasLiveParticles()) Finish();
}

void PooledEffect::Finish() {
    if (_finished) return;
    _finished = true;
    EffectPool* pool = _pool.Get();
    if (pool == nullptr) {
        // Made on its own rather than by a pool: nothing will use it again.
        GetWorld().Destroy(Owner());
        return;
    }
    // Switched off and kept by the pool at the end of this frame's after-update step.
    pool->Release(*this);
}

}  // namespace game
