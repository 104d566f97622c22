#include "game/environment/BuildingExplodable.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/MeshRenderer.h"
#include "game/environment/PreExplodeManager.h"

namespace game {

void BuildingExplodable::DescribeFields(engine::FieldSet<BuildingExplodable>& f) {
    f.Field("preExplodeManager", &BuildingExplodable::preExplodeManager)
        .Field("BigCollider", &BuildingExplodable::BigCollider)
        .Field("BigRenderer", &BuildingExplodable::BigRenderer)
        .Field("ShatterObject", &BuildingExplodable::ShatterObject);
}

void BuildingExplodable::OnCreate() {
    if (PreExplodeManager* manager = preExplodeManager.Get()) manager->Owner().SetActive(true);
}

void BuildingExplodable::Explode(engine::Vector3 origin, float effectiveDistance, float force) {
    Activate(origin, effectiveDistance, force);
}

void BuildingExplodable::Activate(engine::Vector3 origin, float effectiveDistance, float force) {
    if (BigRenderer) BigRenderer->SetEnabled(false);
    // The outline stays for explosions (a later one brings the rubble down again) but no
    // longer stops shots at a building that is not there: it leaves the shot layers for the
    // one layer only explosions look at.
    if (engine::Collider* outline = BigCollider.Get()) {
        const int explosionsOnly = engine::PhysicsLayers::IndexOf(CollapsedOutlineLayer);
        if (explosionsOnly >= 0) outline->Owner().SetLayer(explosionsOnly);
    }
    if (ShatterObject) ShatterObject->SetActive(true);
    if (PreExplodeManager* manager = preExplodeManager.Get()) manager->ExplodeAll(origin, effectiveDistance, force);
}

}  // namespace game
