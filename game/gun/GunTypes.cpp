/*
 * Passes four gun component types, the rifle and its touch area handler among them, to the
 * engine's component registry, one templated Register call per type.
 */
#include "game/gun/GunTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/gun/BulletImpactSpawner.h"
#include "game/gun/CameraRotate.h"
#include "game/gun/CameraZoom.h"
#include "game/gun/GunController.h"

namespace game {

void RegisterGunTypes() {
    engine::ComponentRegistry::Register<GunController>();
    engine::ComponentRegistry::Register<CameraRotate>();
    engine::ComponentRegistry::Register<CameraZoom>();
    engine::ComponentRegistry::Register<BulletImpactSpawner>();
}

}  // namespace game
