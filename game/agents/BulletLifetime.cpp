/*
 * Reads `lifetime` at creation to schedule the owning object's destruction.
 */
#include "game/agents/BulletLifetime.h"

#include "engine/core/World.h"

namespace game {

void BulletLifetime::OnCreate() { GetWorld().Destroy(Owner(), lifetime); }

}  // namespace game
