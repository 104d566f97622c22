#include "game/composition/ChosenLevelInstaller.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/di/DiContainer.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"

namespace game {

void ChosenLevelInstaller::InstallBindings(engine::DiContainer& container) {
    engine::Scene* scene = Owner().GetScene();
    LevelsManager* levels = scene != nullptr ? scene->FindFirst<LevelsManager>(true) : nullptr;
    if (levels == nullptr) return;
    const int count = static_cast<int>(levels->Levels().size());
    // Misauthored lists are the level selector's to refuse; nothing is chosen here either.
    if (count == 0 || static_cast<int>(levels->PlayerPositions().size()) < count) return;
    const IGameController* controller = container.TryResolve<IGameController>();
    const int index = controller != nullptr ? controller->LevelIndex() : 0;
    const int wrapped = ((index % count) + count) % count;
    // The scene is not alive yet, so this only marks the position to come to life with it.
    if (engine::SceneObject* position = levels->PlayerPositions()[static_cast<std::size_t>(wrapped)].Get()) {
        position->SetActive(true);
    }
}

}  // namespace game
