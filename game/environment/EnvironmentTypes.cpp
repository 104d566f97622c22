#include "game/environment/EnvironmentTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/environment/ExplosionBarrel.h"

namespace game {

void RegisterEnvironmentTypes() { engine::ComponentRegistry::Register<ExplosionBarrel>(); }

}  // namespace game
