#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/InstancePool.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Vector.h"
#include "game/agents/BulletView.h"

namespace game {

/// Fires the enemies' bullets: each shot is a copy of the scene's bullet template, launched
/// in a straight line at 150 world units per second. Copies come from a pool: a bullet that
/// hits or runs out its lifetime goes back to it for the next shot.
class BulletsManager : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(BulletsManager)
public:
    /// Launch speed of a bullet, world units per second.
    static constexpr float Speed = 150.0f;

    /// Fires one bullet from `from` towards `to` (world positions).
    void Fire(engine::Vector3 from, engine::Vector3 to);

    /// Takes the bullet factory from the container.
    void Inject(engine::Injector& injector) override;

private:
    BulletView::Factory* _factory = nullptr;
    std::unique_ptr<engine::InstancePool> _pool;
};

}  // namespace game
