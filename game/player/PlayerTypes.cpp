/*
 * Registers PlayerView alone; PlayerController is not a component, so it has no entry.
 */
#include "game/player/PlayerTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/player/PlayerView.h"

namespace game {

void RegisterPlayerTypes() { engine::ComponentRegistry::Register<PlayerView>(); }

}  // namespace game
