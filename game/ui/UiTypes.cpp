#include "game/ui/UiTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/ui/UIGamePlay.h"

namespace game {

void RegisterUiTypes() { engine::ComponentRegistry::Register<UIGamePlay>(); }

}  // namespace game
