#include "game/composition/ProjectInstaller.h"

#include "engine/di/DiContainer.h"
#include "engine/di/IInitializable.h"
#include "engine/di/ITickable.h"
#include "game/core/GameController.h"
#include "game/progression/DevCheatController.h"
#include "game/progression/DeveloperOptions.h"
#include "game/progression/IWeaponsManager.h"
#include "game/progression/WeaponsManager.h"

namespace game {

void ProjectInstaller::InstallBindings(engine::DiContainer& container) {
    container.Bind<IGameController, engine::IInitializable>().To<GameController>().OnInstantiated(
        [](GameController& controller) { controller.OnInstantiated(); });
    container.Bind<IWeaponsManager, engine::IInitializable>().To<WeaponsManager>();
    // An unset asset is reported by the container as a composition error naming the binding.
    container.Bind<RootConfig>().FromInstance(_rootConfig.get());
    container.Bind<SoundConfig>().FromInstance(_soundConfig.get());
    // Developer builds get the rifle cheats; players never have them ticking.
    if (DeveloperOptions::Enabled()) container.Bind<engine::ITickable>().To<DevCheatController>();
}

}  // namespace game
