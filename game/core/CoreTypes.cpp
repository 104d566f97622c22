#include "game/core/CoreTypes.h"

#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/core/BodyPartMono.h"
#include "game/core/GameController.h"
#include "game/core/LevelsManager.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"
#include "game/core/WeaponConfig.h"
#include "game/scenes/LoaderManager.h"

namespace game {

void RegisterCoreTypes() {
    engine::ComponentRegistry::Register<LevelsManager>();
    engine::ComponentRegistry::Register<BodyPartMono>();
    engine::ConfigAssetRegistry::Register<RootConfig>("RootConfig");
    engine::ConfigAssetRegistry::Register<WeaponConfig>("WeaponConfig");
    engine::ConfigAssetRegistry::Register<SoundConfig>("SoundConfig");
    // The loading screen prepares the game scene before the level-run controller exists; the
    // controller's rule says which level its copy must hold.
    LoaderManager::SetCopyPlanner(&GameController::PlanFirstCopy);
}

}  // namespace game
