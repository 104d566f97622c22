/*
 * Ages an object by the world clock and releases it once, with _expired blocking further updates
 * until the next enable.
 */
#include "game/agents/BulletLifetime.h"

#include "engine/core/InstancePool.h"
#include "engine/core/World.h"

namespace game {

void BulletLifetime::OnEnable() {
    _age = 0.0f;
    _expired = false;
}

void BulletLifetime::OnUpdate() {
    if (_expired) return;
    _age += GetWorld().GetClock().DeltaTime();
    if (_age < lifetime) return;
    _expired = true;
    engine::InstancePool::Release(Owner());
}

}  // namespace game
