/*
 * Turns the gun's miss signal into an impact on the struck surface. The signal is raised when the
 * flying bullet arrives, and a shot that hit nothing raises none. The subscription lasts from
 * enable to disable, and each signal picks metal or non-metal once for both the pooled effect and
 * the sound.
 */
#include "game/gun/BulletImpactSpawner.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/SoundPlayer.h"
#include "game/environment/EffectPool.h"
#include "game/gun/GunController.h"

namespace game {

namespace {

/// True when the struck object is drawn in bare metal: its own mesh, or the first of its
/// children's, or its parent's.
bool IsMetal(const engine::RaycastHit& hit) {
    // Without a collider the hit counts as non-metal, so it gives dust and the plain strike.
    if (hit.collider == nullptr) return false;
    const engine::SceneObject& object = hit.collider->Owner();
    const engine::MeshRenderer* renderer = object.GetComponent<engine::MeshRenderer>();
    // The search stops at the first renderer found: a non-metallic mesh on the object itself gives
    // dust even if a child is metallic.
    if (renderer == nullptr) renderer = object.GetComponentInChildren<engine::MeshRenderer>();
    if (renderer == nullptr) renderer = object.GetComponentInParent<engine::MeshRenderer>();
    return renderer != nullptr && renderer->DrawMaterial().Metallic();
}

}  // namespace

void BulletImpactSpawner::Inject(engine::Injector& injector) {
    _gunController = &injector.Resolve<GunController>();
    _soundPlayer = injector.TryResolve<SoundPlayer>();
}

void BulletImpactSpawner::OnEnable() {
    // Injection has to come before enabling; otherwise nothing is subscribed until the next
    // enable.
    if (_gunController == nullptr) return;
    _lifetimeDisposable.Add(_gunController->OnMiss.Subscribe(
        [this](const std::pair<engine::RaycastHit, engine::Ray>& hitAndRay) { SpawnBulletHit(hitAndRay); }));
}

// The handler captures this, so dropping it here also keeps a later enable from subscribing twice.
void BulletImpactSpawner::OnDisable() { _lifetimeDisposable.Clear(); }

void BulletImpactSpawner::SpawnBulletHit(const std::pair<engine::RaycastHit, engine::Ray>& hitAndRay) {
    const engine::RaycastHit& hit = hitAndRay.first;
    const bool metal = IsMetal(hit);
    if (EffectPool* pool = EffectPool::Current()) {
        pool->Spawn(metal ? EEffect::Sparks : EEffect::Dust, hit.point, engine::Angles::LookRotation(hit.normal));
    }
    if (_soundPlayer != nullptr) _soundPlayer->Play(metal ? ESound::BulletHitMetal : ESound::BulletHit1, 1.0f);
    // The template effect is independent of the pool and sound above, which have already played
    // when it is unset.
    if (!_bulletHitTemplate) return;
    engine::SceneObject& effect = GetWorld().Instantiate(_bulletHitTemplate->Root(), hit.point,
                                                          engine::Angles::LookRotation(hit.normal));
    effect.GetTransform().SetLocalScale(engine::Vector3{_scale});
}

}  // namespace game
