/*
 * Lists this folder's components for the engine's registry; a new one needs its own Register line
 * here.
 */
#include "game/util/UtilTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/util/Helper.h"
#include "game/util/SavePng.h"
#include "game/util/Screenshot.h"

namespace game {

void RegisterUtilTypes() {
    engine::ComponentRegistry::Register<SavePng>();
    engine::ComponentRegistry::Register<Helper>();
    engine::ComponentRegistry::Register<Screenshot>();
}

}  // namespace game
