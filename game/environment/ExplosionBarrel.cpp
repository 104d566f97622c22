#include "game/environment/ExplosionBarrel.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/core/Transform.h"
#include "engine/math/Angles.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/SoundPlayer.h"
#include "game/environment/CameraShake.h"
#include "game/environment/EffectPool.h"
#include "game/environment/ExplosionExecutor.h"

namespace game {

namespace {
// The blast plays this far above the barrel's foot, about its middle, world units.
const engine::Vector3 kBlastCentre{0.0f, 0.6f, 0.0f};
// A far blast is still heard, this loud; a near one at full volume.
constexpr float kFarVolume = 0.35f;
// Rising smoke and sparks leave upwards: the effects' forward axis turned to the sky.
const engine::Vector3 kUpwards{-90.0f, 0.0f, 0.0f};
}  // namespace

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
    PlayBlast();
}

void ExplosionBarrel::PlayBlast() {
    const engine::Vector3 foot = GetTransform().Position();
    if (EffectPool* pool = EffectPool::Current()) {
        const engine::Quaternion up = engine::Angles::FromEuler(kUpwards);
        pool->Spawn(EEffect::Explosion, foot + kBlastCentre, up);
        pool->Spawn(EEffect::Fire, foot, up);
    }
    CameraShake* shake = CameraShake::Current();
    const float nearness = shake != nullptr ? shake->Nearness(foot) : 1.0f;
    if (shake != nullptr) shake->AddShake(nearness);
    if (SoundPlayer* sound = SoundPlayer::Current()) {
        sound->Play(ESound::Explosion, kFarVolume + (1.0f - kFarVolume) * nearness);
    }
}

void ExplosionBarrel::Explode() {
    ExplosionExecutor::Explode(GetTransform().Position(), ExplosionForce, ExplosionRadius, &Owner());
}

}  // namespace game
