/*
 * Enters two components and three config structs in the engine's registries, each config under a
 * string key equal to its type name; a new config type needs its own line here before content can
 * name it.
 */
#include "game/core/CoreTypes.h"

#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/core/BodyPartMono.h"
#include "game/core/LevelsManager.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"
#include "game/core/WeaponConfig.h"

namespace game {

void RegisterCoreTypes() {
    engine::ComponentRegistry::Register<LevelsManager>();
    engine::ComponentRegistry::Register<BodyPartMono>();
    engine::ConfigAssetRegistry::Register<RootConfig>("RootConfig");
    engine::ConfigAssetRegistry::Register<WeaponConfig>("WeaponConfig");
    engine::ConfigAssetRegistry::Register<SoundConfig>("SoundConfig");
}

}  // namespace game
