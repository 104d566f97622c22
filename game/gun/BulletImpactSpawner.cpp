/*
 * Spawns a copy of the impact template for each miss the gun reports, but only while the component
 * is enabled: OnEnable puts the subscription in a bag and OnDisable empties it.
 */
#include "game/gun/BulletImpactSpawner.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "game/gun/GunController.h"

namespace game {

void BulletImpactSpawner::Inject(engine::Injector& injector) { _gunController = &injector.Resolve<GunController>(); }

void BulletImpactSpawner::OnEnable() {
    // Inject only stores the gun, so it has to run before OnEnable; otherwise nothing is
    // subscribed until the next enable.
    if (_gunController == nullptr) return;
    _lifetimeDisposable.Add(_gunController->OnMiss.Subscribe(
        [this](const std::pair<engine::RaycastHit, engine::Ray>& hitAndRay) { SpawnBulletHit(hitAndRay); }));
}

// The callback captures this, so the subscription must not outlive the component.
void BulletImpactSpawner::OnDisable() { _lifetimeDisposable.Clear(); }

void BulletImpactSpawner::SpawnBulletHit(const std::pair<engine::RaycastHit, engine::Ray>& hitAndRay) {
    if (!_bulletHitTemplate) return;
    const engine::RaycastHit& hit = hitAndRay.first;
    engine::SceneObject& effect = GetWorld().Instantiate(_bulletHitTemplate->Root(), hit.point,
                                                          engine::Angles::LookRotation(hit.normal));
    effect.GetTransform().SetLocalScale(engine::Vector3{_scale});
}

}  // namespace game
