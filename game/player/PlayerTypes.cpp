/*
 * Hands PlayerView and ViewModelFit to the component registry; call it before loading content that
 * uses them.
 */
#include "game/player/PlayerTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/player/PlayerView.h"
#include "game/player/ViewModelFit.h"

namespace game {

void RegisterPlayerTypes() {
    engine::ComponentRegistry::Register<PlayerView>();
    engine::ComponentRegistry::Register<ViewModelFit>();
}

}  // namespace game
