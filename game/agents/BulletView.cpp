#include "game/agents/BulletView.h"

#include "engine/core/InstancePool.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerView.h"

namespace game {

void BulletView::Inject(engine::Injector& injector) { _playerController = &injector.Resolve<PlayerController>(); }

void BulletView::OnCollisionEnter(const engine::Collision& collision) {
    // Touching two of the body's colliders in one step still hurts once: the bullet is gone.
    if (_spent || Owner().IsBeingDestroyed() || collision.collider == nullptr) return;
    if (collision.collider->Owner().GetComponentInParent<PlayerView>(true) == nullptr) return;
    if (_playerController != nullptr) _playerController->TakeDamage(Damage, startPosition);
    _spent = true;
    engine::InstancePool::Release(Owner());
}

}  // namespace game
