#include "game/composition/ChosenLevelInstaller.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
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
    // The other levels and their firing positions leave before anything of them is composed:
    // their agents would otherwise count as enemies of the level being played, and their
    // bodies and cameras would wait in the scene for nothing. The level selector's lists keep
    // their length, so its index arithmetic is unchanged; their other entries are empty now.
    engine::World& world = GetWorld();
    for (const auto* list : {&levels->Levels(), &levels->PlayerPositions()}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (static_cast<int>(i) == wrapped) continue;
            if (engine::SceneObject* other = (*list)[i].Get()) world.DestroyBeforeAwake(*other);
        }
    }
}

}  // namespace game
