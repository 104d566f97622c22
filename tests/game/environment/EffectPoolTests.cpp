// The level's effects come from a pool: a barrel's blast and fire are switched on where it
// stands and go back once they have played out, and a blast in a warm pool allocates nothing.
// This binary counts global allocations while a test asks it to.

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <cstddef>
#include <memory>

#include "EnvironmentRig.h"
#include "engine/core/Template.h"
#include "engine/render/Billboard.h"
#include "engine/render/ParticleBurst.h"
#include "game/environment/EffectPool.h"
#include "game/environment/PooledEffect.h"

using game::EEffect;
using testsupport::AllocationCounter;

namespace envtest {
namespace {

/// A template whose root plays for `lifetime` with one burst of `count` particles (and,
/// with `rate`, continuous emission burning down over `burn` seconds).
std::shared_ptr<engine::Template> Effect(const char* name, float lifetime, int count, float rate = 0.0f, float burn = 0.0f) {
    auto effect = std::make_shared<engine::Template>(name);
    auto& root = effect->Root().AddComponent<game::PooledEffect>();
    root.lifetime = lifetime;
    root.burnSeconds = burn;
    auto& burst = effect->Root().CreateChild("Burst").AddComponent<engine::ParticleBurst>();
    burst.count = count;
    burst.emissionRate = rate;
    burst.minLifetime = 0.2f;
    burst.maxLifetime = 0.4f;
    return effect;
}

class EffectPoolTest : public EnvironmentTest {
protected:
    game::EffectPool& Pool(int explosions = 2, int fires = 2) {
        engine::SceneObject& o = scene.CreateObject("Effects");
        auto& pool = o.AddComponent<game::EffectPool>();
        pool.explosion = Effect("Blast", 0.5f, 30);
        pool.fire = Effect("Fire", 1.0f, 0, 40.0f, 1.0f);
        pool.explosionCount = explosions;
        pool.fireCount = fires;
        Frame();  // the pool makes its effects on its first frame
        return pool;
    }
    void Seconds(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.02f) Frame();
    }
};

TEST_F(EffectPoolTest, ABlastsEffectsPlayWhereTheBarrelStoodAndGoBackToThePool) {
    game::EffectPool& pool = Pool();
    ASSERT_EQ(pool.Available(EEffect::Explosion), 2);
    ASSERT_EQ(pool.Available(EEffect::Fire), 2);
    game::ExplosionBarrel& barrel = Barrel("Barrel", {4, 0, 9});
    Frame();

    barrel.GetDamaged(1, nullptr);
    EXPECT_EQ(pool.Playing(EEffect::Explosion), 1);
    EXPECT_EQ(pool.Available(EEffect::Explosion), 1);
    EXPECT_EQ(pool.Playing(EEffect::Fire), 1);
    // The playing blast is the one switched on, at the barrel, with its particles out.
    const engine::ParticleBurst* blast = nullptr;
    for (engine::ParticleBurst* burst : scene.FindAll<engine::ParticleBurst>()) {
        if (burst->Owner().ActiveInHierarchy() && burst->Owner().GetTransform().Parent()->Owner().Name() == "Blast") blast = burst;
    }
    ASSERT_NE(blast, nullptr);
    EXPECT_FALSE(blast->Particles().empty());
    EXPECT_NEAR(blast->Particles().front().position.x, 4.0f, 1.0f);
    EXPECT_NEAR(blast->Particles().front().position.z, 9.0f, 1.0f);

    Seconds(0.8f);
    EXPECT_EQ(pool.Playing(EEffect::Explosion), 0) << "the blast has played out";
    EXPECT_EQ(pool.Available(EEffect::Explosion), 2);
    EXPECT_EQ(pool.Playing(EEffect::Fire), 1) << "the fire still burns";
    Seconds(1.0f);
    EXPECT_EQ(pool.Playing(EEffect::Fire), 0) << "and then goes out";
    EXPECT_EQ(pool.Available(EEffect::Fire), 2);
    EXPECT_EQ(pool.Made(EEffect::Explosion), 2) << "nothing was made in play";
    EXPECT_TRUE(scene.FindAll<engine::ParticleBurst>().empty()) << "every effect is back and switched off";
    EXPECT_EQ(scene.FindAll<engine::ParticleBurst>(true).size(), 4u);
}

TEST_F(EffectPoolTest, AFireBurnsDownBeforeItGoesOut) {
    game::EffectPool& pool = Pool();
    engine::SceneObject* fire = pool.Spawn(EEffect::Fire, {0, 0, 0}, engine::IdentityRotation());
    ASSERT_NE(fire, nullptr);
    auto* flames = fire->GetComponentInChildren<engine::ParticleBurst>();
    ASSERT_NE(flames, nullptr);
    Seconds(0.1f);
    const float early = flames->emissionRate;
    Seconds(0.5f);
    const float late = flames->emissionRate;
    EXPECT_GT(early, late) << "the flames thin out";
    EXPECT_GT(late, 0.0f);
    Seconds(0.5f);
    EXPECT_EQ(flames->emissionRate, 0.0f) << "and stop";
    Seconds(0.5f);
    EXPECT_FALSE(fire->ActiveSelf()) << "once the last flame has died it goes out";
    ASSERT_EQ(pool.Spawn(EEffect::Fire, {0, 0, 0}, engine::IdentityRotation()), fire) << "the same fire, taken again";
    EXPECT_FLOAT_EQ(flames->emissionRate, 40.0f) << "burns at its full rate";
}

TEST_F(EffectPoolTest, ADryPoolMakesOneMoreAndKeepsIt) {
    game::EffectPool& pool = Pool(1, 1);
    ASSERT_NE(pool.Spawn(EEffect::Explosion, {0, 0, 0}, engine::IdentityRotation()), nullptr);
    ASSERT_NE(pool.Spawn(EEffect::Explosion, {1, 0, 0}, engine::IdentityRotation()), nullptr);
    EXPECT_EQ(pool.Made(EEffect::Explosion), 2);
    EXPECT_EQ(pool.Playing(EEffect::Explosion), 2);
    Seconds(0.8f);
    EXPECT_EQ(pool.Available(EEffect::Explosion), 2);
    EXPECT_EQ(pool.Spawn(EEffect::Dust, {0, 0, 0}, engine::IdentityRotation()), nullptr) << "no template, no effect";
}

TEST_F(EffectPoolTest, ABlastInAWarmPoolAllocatesNothing) {
    game::EffectPool& pool = Pool();
    game::ExplosionBarrel& first = Barrel("First", {0, 0, 0});
    game::ExplosionBarrel& second = Barrel("Second", {30, 0, 0});
    Frame();
    // Warm: one blast and fire played through, the collider buffer and layer mask made.
    first.GetDamaged(1, nullptr);
    Seconds(2.2f);
    ASSERT_EQ(pool.Playing(EEffect::Explosion), 0);
    ASSERT_EQ(pool.Playing(EEffect::Fire), 0);

    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        second.GetDamaged(1, nullptr);
        for (int i = 0; i < 10; ++i) Frame();  // the blast plays
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(pool.Playing(EEffect::Explosion), 1);
    EXPECT_EQ(pool.Made(EEffect::Explosion), 2);
}

}  // namespace
}  // namespace envtest
