/*
 * Makes the folder's component classes known to the engine's registry, one explicit call per
 * class. The list is kept by hand, so a new component registered this way needs its header
 * included above and a line of its own below; the interfaces IExplodable and IDamagable have no
 * entry, only classes that implement them.
 */
#include "game/environment/EnvironmentTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/environment/BasicExplodable.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/ChangeLayerOnCollapse.h"
#include "game/environment/CameraShake.h"
#include "game/environment/EffectPool.h"
#include "game/environment/ExplosionBarrel.h"
#include "game/environment/PooledEffect.h"
#include "game/environment/FragmentExplodable.h"
#include "game/environment/PreExplodeManager.h"

namespace game {

void RegisterEnvironmentTypes() {
    engine::ComponentRegistry::Register<ExplosionBarrel>();
    engine::ComponentRegistry::Register<EffectPool>();
    engine::ComponentRegistry::Register<PooledEffect>();
    engine::ComponentRegistry::Register<CameraShake>();
    engine::ComponentRegistry::Register<BasicExplodable>();
    engine::ComponentRegistry::Register<FragmentExplodable>();
    engine::ComponentRegistry::Register<PreExplodeManager>();
    engine::ComponentRegistry::Register<BuildingExplodable>();
    engine::ComponentRegistry::Register<ChangeLayerOnCollapse>();
}

}  // namespace game
