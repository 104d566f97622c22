/*
 * Launches enemy bullets taken from a pool that this component owns. Inject builds the pool around
 * the bullet factory, OnStart stocks it from the enemy count, and Fire takes a bullet, aims it and
 * sets it moving. Inject has to run before Fire, which uses the pool untested.
 */
#include "game/agents/BulletsManager.h"

#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/IGameController.h"

namespace game {

void BulletsManager::Inject(engine::Injector& injector) {
    _factory = &injector.Resolve<BulletView::Factory>();
    _gameController = injector.TryResolve<IGameController>();
    // The lambda reads _factory through this, so the pool must not outlive the manager.
    _pool = std::make_unique<engine::InstancePool>([this]() -> engine::SceneObject& { return _factory->Create().Owner(); });
}

void BulletsManager::OnStart() { StockForEnemies(); }

void BulletsManager::StockForEnemies() {
    if (_pool == nullptr || _gameController == nullptr) return;
    // Every enemy of the level has counted itself in when the scene was composed.
    const int enemies = _gameController->EnemyCount().Value();
    if (enemies <= 0 || bulletsPerEnemy <= 0) return;
    engine::SceneObject& holder = Owner().CreateChild("Bullets held back");
    holder.SetActive(false);
    // Three enemies with two bullets each stock six. The holder is inactive, so stocked bullets
    // neither move nor age.
    _pool->Stock(static_cast<std::size_t>(enemies) * static_cast<std::size_t>(bulletsPerEnemy), holder.GetTransform(),
                 [this](engine::Transform& parent) -> engine::SceneObject& { return _factory->Create(&parent).Owner(); });
}

void BulletsManager::Fire(engine::Vector3 from, engine::Vector3 to) {
    const engine::Vector3 offset = to - from;
    const float length = glm::length(offset);
    // When both points coincide there is no direction to normalise, so the bullet goes forward
    // instead of dividing by zero.
    const engine::Vector3 direction = length > 0.0f ? offset / length : engine::Axis::Forward;
    BulletView& bullet = *_pool->Take().GetComponent<BulletView>();
    engine::Transform& transform = bullet.GetTransform();
    transform.SetRotation(engine::Angles::LookRotation(direction, engine::Axis::Up));
    transform.SetPosition(from);
    bullet.startPosition = from;
    if (auto* body = bullet.GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(direction * Speed);
        body->SetAngularVelocity(engine::Vector3(0.0f));  // a reused bullet may have spun off its last hit
    }
}

}  // namespace game
