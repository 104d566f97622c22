#include "game/agents/BulletLifetime.h"

#include "engine/core/World.h"

namespace game {

void BulletLifetime::OnStart() { GetWorld().Destroy(Owner(), lifetime); }

}  // namespace game
