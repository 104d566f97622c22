#include "game/agents/BulletsManager.h"

#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void BulletsManager::Inject(engine::Injector& injector) {
    _factory = &injector.Resolve<BulletView::Factory>();
    _pool = std::make_unique<engine::InstancePool>([this]() -> engine::SceneObject& { return _factory->Create().Owner(); });
}

void BulletsManager::Fire(engine::Vector3 from, engine::Vector3 to) {
    const engine::Vector3 offset = to - from;
    const float length = glm::length(offset);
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
