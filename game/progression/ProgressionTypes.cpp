/*
 * Hands the progression component types to the engine's registry, one call per type. The function
 * keeps no state of its own, and a type not listed in it is not registered by it.
 */
#include "game/progression/ProgressionTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/progression/SaveManager.h"
#include "game/progression/UIGetWeaponProgress.h"
#include "game/progression/UIMoneyReward.h"
#include "game/progression/WeaponIcon.h"
#include "game/progression/WeaponInfoCollector.h"

namespace game {

void RegisterProgressionTypes() {
    engine::ComponentRegistry::Register<SaveManager>();
    engine::ComponentRegistry::Register<UIMoneyReward>();
    engine::ComponentRegistry::Register<UIGetWeaponProgress>();
    engine::ComponentRegistry::Register<WeaponInfoCollector>();
    engine::ComponentRegistry::Register<WeaponIcon>();
}

}  // namespace game
