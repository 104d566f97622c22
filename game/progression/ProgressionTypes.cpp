#include "game/progression/ProgressionTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/progression/SaveManager.h"

namespace game {

void RegisterProgressionTypes() { engine::ComponentRegistry::Register<SaveManager>(); }

}  // namespace game
