#include "game/environment/ExplosionBarrel.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/environment/ExplosionExecutor.h"

namespace game {

void ExplosionBarrel::DescribeFields(engine::FieldSet<ExplosionBarrel>& f) {
    f.Field("OriginalRenderer", &ExplosionBarrel::OriginalRenderer)
        .Field("OriginalCollider", &ExplosionBarrel::OriginalCollider)
        .Field("ExplosionParticles", &ExplosionBarrel::ExplosionParticles)
        .Field("AfterExplosionParticles", &ExplosionBarrel::AfterExplosionParticles)
        .Field("ExplodedBarrel", &ExplosionBarrel::ExplodedBarrel)
        .Field("ExplosionRadius", &ExplosionBarrel::ExplosionRadius)
        .Field("ExplosionForce", &ExplosionBarrel::ExplosionForce);
}

void ExplosionBarrel::GetDamaged(int damageValue, engine::Collider* hitPart) {
    (void)damageValue;
    (void)hitPart;
    // The references are required content; a part destroyed since load is skipped rather
    // than taking the explosion down with it.
    if (OriginalRenderer) OriginalRenderer->SetEnabled(false);
    if (OriginalCollider) OriginalCollider->SetEnabled(false);
    if (ExplosionParticles) ExplosionParticles->SetActive(true);
    if (AfterExplosionParticles) AfterExplosionParticles->SetActive(true);
    if (ExplodedBarrel) ExplodedBarrel->SetActive(true);
    Explode();
}

void ExplosionBarrel::Explode() {
    ExplosionExecutor::Explode(GetTransform().Position(), ExplosionForce, ExplosionRadius, &Owner());
}

}  // namespace game
