/*
 * Adds two component types to the engine's registry in one call and keeps no state of its own.
 */
#include "game/scenes/ScenesTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/scenes/LoaderManager.h"
#include "game/scenes/ReloadSceneManager.h"

namespace game {

void RegisterScenesTypes() {
    engine::ComponentRegistry::Register<ReloadSceneManager>();
    engine::ComponentRegistry::Register<LoaderManager>();
}

}  // namespace game
