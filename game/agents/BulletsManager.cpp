/*
 * Turns a pair of world positions into a flying bullet, made by the injected factory and set up in
 * the same call.
 */
#include "game/agents/BulletsManager.h"

#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void BulletsManager::Inject(engine::Injector& injector) { _factory = &injector.Resolve<BulletView::Factory>(); }

void BulletsManager::Fire(engine::Vector3 from, engine::Vector3 to) {
    const engine::Vector3 offset = to - from;
    const float length = glm::length(offset);
    // Equal positions have no direction and would divide by zero, so such a shot goes along the
    // forward axis. An offset of (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
    const engine::Vector3 direction = length > 0.0f ? offset / length : engine::Axis::Forward;
    BulletView& bullet = _factory->Create();
    engine::Transform& transform = bullet.GetTransform();
    transform.SetRotation(engine::Angles::LookRotation(direction, engine::Axis::Up));
    transform.SetPosition(from);
    bullet.startPosition = from;
    if (auto* body = bullet.GetComponent<engine::Rigidbody>()) body->SetVelocity(direction * Speed);
}

}  // namespace game
