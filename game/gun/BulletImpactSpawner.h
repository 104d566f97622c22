#pragma once

#include <memory>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/reactive/SubscriptionBag.h"

namespace game {

class GunController;
class SoundPlayer;

/// Spawns an impact effect wherever a bullet strikes something that cannot be damaged,
/// as the gun reports it through its miss signal. The effects remove themselves. With the
/// level's effect pool and sound player it also throws a puff of dust, or sparks off bare
/// metal, and plays the strike.
class BulletImpactSpawner : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(BulletImpactSpawner)
public:
    // --- Effects -----------------------------------------------------------------------------
    /// Spawns one impact effect at the hit point, its forward axis along the surface normal,
    /// with no parent and a uniform local scale of `_scale`. The ray is not used.
    void SpawnBulletHit(const std::pair<engine::RaycastHit, engine::Ray>& hitAndRay);

    // --- Wiring ------------------------------------------------------------------------------
    /// Takes the gun and (when the scene has one) the sound player.
    void Inject(engine::Injector& injector) override;

    /// Declares the editor fields.
    static void DescribeFields(engine::FieldSet<BulletImpactSpawner>& f) {
        f.Field("_scale", &BulletImpactSpawner::_scale).Field("_bulletHitTemplate", &BulletImpactSpawner::_bulletHitTemplate);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _scale = 1.0f;
    std::shared_ptr<engine::Template> _bulletHitTemplate;
    GunController* _gunController = nullptr;
    SoundPlayer* _soundPlayer = nullptr;
    engine::SubscriptionBag _lifetimeDisposable;
};

}  // namespace game
