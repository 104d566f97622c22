#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/InstancePool.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Vector.h"
#include "game/agents/BulletView.h"

namespace game {

class IGameController;

/// Fires the enemies' bullets: each shot is a copy of the scene's bullet template, launched
/// in a straight line at 150 world units per second. Copies come from a pool: a bullet that
/// hits or runs out its lifetime goes back to it for the next shot. On its first frame the
/// pool is stocked for the level's enemies (`bulletsPerEnemy` each, held back, inactive), so
/// that no shot of the level makes a bullet.
class BulletsManager : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(BulletsManager)
public:
    /// Launch speed of a bullet, world units per second.
    static constexpr float Speed = 150.0f;

    /// Fires one bullet from `from` towards `to` (world positions).
    void Fire(engine::Vector3 from, engine::Vector3 to);

    /// Bullets one enemy can have in flight at once: a shot every 2.4 s of its shooting clip
    /// against a bullet's 4 s of life gives two.
    int bulletsPerEnemy = 2;

    static void DescribeFields(engine::FieldSet<BulletsManager>& f) {
        f.Optional("bulletsPerEnemy", &BulletsManager::bulletsPerEnemy);
    }

    /// Bullets made so far and not destroyed (waiting and in flight).
    std::size_t BulletsMade() const { return _pool ? _pool->MadeCount() : 0; }
    /// Bullets waiting for a shot.
    std::size_t BulletsWaiting() const { return _pool ? _pool->IdleCount() : 0; }

    /// Takes the bullet factory and the level-run controller (optional) from the container.
    void Inject(engine::Injector& injector) override;

protected:
    void OnStart() override;

private:
    /// Makes bullets, held back, until the level's enemies can each have `bulletsPerEnemy`
    /// in flight.
    void StockForEnemies();

    BulletView::Factory* _factory = nullptr;
    IGameController* _gameController = nullptr;
    std::unique_ptr<engine::InstancePool> _pool;
};

}  // namespace game
