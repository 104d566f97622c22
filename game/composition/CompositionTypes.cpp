/*
 * Makes the installer components known to the registry. Registering binds nothing: bindings are
 * declared later, when InstallBindings runs on an installer placed in a scene or template.
 */
#include "game/composition/CompositionTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/composition/AgentInstaller.h"
#include "game/composition/ChosenLevelInstaller.h"
#include "game/composition/ProjectInstaller.h"
#include "game/composition/SceneInstaller.h"

namespace game {

void RegisterCompositionTypes() {
    engine::ComponentRegistry::Register<ProjectInstaller>();
    engine::ComponentRegistry::Register<SceneInstaller>();
    engine::ComponentRegistry::Register<ChosenLevelInstaller>();
    engine::ComponentRegistry::Register<AgentInstaller>();
}

}  // namespace game
