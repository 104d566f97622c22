#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/environment/IDamagable.h"

namespace engine {
class Collider;
class MeshRenderer;
class SceneObject;
}  // namespace engine

namespace game {

/// An explosive barrel: any hit swaps it to its wrecked look and starts an explosion at its
/// position, with the blast's effects, sound and camera shake. It is not explodable itself,
/// so one barrel never sets off another.
class ExplosionBarrel : public engine::Component, public IDamagable {
    LONGSHOT_COMPONENT(ExplosionBarrel)
public:
    // --- Authored parts -----------------------------------------------------------------------
    /// The intact barrel's mesh.
    engine::Ref<engine::MeshRenderer> OriginalRenderer;
    /// The intact barrel's collider, the one shots hit.
    engine::Ref<engine::Collider> OriginalCollider;
    /// The explosion effect; inactive until the explosion.
    engine::Ref<engine::SceneObject> ExplosionParticles;
    /// The effect that stays after the explosion; inactive until the explosion.
    engine::Ref<engine::SceneObject> AfterExplosionParticles;
    /// The wrecked barrel; inactive until the explosion.
    engine::Ref<engine::SceneObject> ExplodedBarrel;
    /// Radius of the explosion sphere, world units; also the force's reach.
    float ExplosionRadius = 0.0f;
    /// Strength of the explosion force.
    float ExplosionForce = 0.0f;

    // --- IDamagable ----------------------------------------------------------------------------
    /// Explodes the barrel, whatever the damage and the collider hit (every call explodes).
    void GetDamaged(int damageValue, engine::Collider* hitPart) override;

    static void DescribeFields(engine::FieldSet<ExplosionBarrel>& f);

private:
    void Explode();
    /// What a player sees, hears and feels of the blast: the pool's explosion and fire, the
    /// sound (louder when near) and the camera shake (stronger when near).
    void PlayBlast();
};

}  // namespace game
