// Barrels and explosions: who an explosion reaches and with what.

#include <gtest/gtest.h>

#include "EnvironmentRig.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/environment/EnvironmentTypes.h"
#include "game/environment/ExplosionExecutor.h"

namespace envtest {
namespace {

// The amount plays no part: 10, 0 and -5 must each set the barrel off. The crate stands 3 units
// from the barrel, inside the radius of 5, and radius and force differ so that a mix-up of the two
// would show.
TEST_F(EnvironmentTest, AnyDamageExplodesTheBarrelAndReachesExplodablesAround) {
    const int damages[] = {10, 0, -5};
    int x = 0;
    for (int damage : damages) {
        SCOPED_TRACE(damage);
        x += 100;  // far apart, so each explosion reaches only its own probe
        const engine::Vector3 at{static_cast<float>(x), 0.0f, 0.0f};
        game::ExplosionBarrel& barrel = Barrel("Barrel", at, 5.0f, 700.0f);
        ExplodableProbe& probe = Explodable("Crate", at + engine::Vector3(3.0f, 0.0f, 0.0f));
        // A frame runs before the damage, so the intact check below proves that the damage
        // explodes the barrel and not its start-up.
        Frame();
        ASSERT_TRUE(IsIntact(barrel));
        barrel.GetDamaged(damage, nullptr);
        EXPECT_TRUE(IsExploded(barrel));
        // Stops here on failure, because the lines below read calls[0].
        ASSERT_EQ(probe.count, 1);
        EXPECT_EQ(probe.calls[0].origin, at);
        EXPECT_FLOAT_EQ(probe.calls[0].effectiveDistance, 5.0f);  // the radius, not the force
        EXPECT_FLOAT_EQ(probe.calls[0].force, 700.0f);
    }
}

// There is no chain reaction: the second barrel is 2 units away and stays whole.
TEST_F(EnvironmentTest, BarrelInsideAnotherBarrelsSphereStaysIntact) {
    game::ExplosionBarrel& first = Barrel("First", {0, 0, 0});
    game::ExplosionBarrel& second = Barrel("Second", {2, 0, 0});
    Frame();
    first.GetDamaged(10, first.OriginalCollider.Get());
    EXPECT_TRUE(IsExploded(first));
    EXPECT_TRUE(IsIntact(second));
}

// A barrel has no spent state. Two hits with no frame between them give two explosions, and the
// crate gets a call from each.
TEST_F(EnvironmentTest, SecondDamageExplodesAgain) {
    game::ExplosionBarrel& barrel = Barrel("Barrel", {0, 0, 0});
    ExplodableProbe& probe = Explodable("Crate", {2, 0, 0});
    Frame();
    barrel.GetDamaged(1, nullptr);
    barrel.GetDamaged(1, nullptr);
    EXPECT_TRUE(IsExploded(barrel));
    EXPECT_EQ(probe.count, 2);
}

TEST_F(EnvironmentTest, OneCallPerColliderInTheSphere) {
    // An agent-like body: the explodable on the root, three colliders below it, one of them
    // outside the sphere.
    engine::SceneObject& agent = scene.CreateObject("Agent");
    auto& probe = agent.AddComponent<ExplodableProbe>();
    Ball("Head", {1, 1, 0}, 0, &agent);
    Ball("Chest", {1, 0, 0}, BuildingLayer, &agent);
    Ball("Legs", {1, -1, 0}, DetectionLayer, &agent);
    Ball("FarHand", {20, 0, 0}, 0, &agent);
    Frame();
    game::ExplosionExecutor::Explode({0, 0, 0}, 100.0f, 4.0f);
    EXPECT_EQ(probe.count, 3);
    for (int i = 0; i < 3; ++i) {
        // Each call carries the full radius and force, neither split between the three colliders
        // nor reduced by distance.
        EXPECT_FLOAT_EQ(probe.calls[static_cast<std::size_t>(i)].effectiveDistance, 4.0f);
        EXPECT_FLOAT_EQ(probe.calls[static_cast<std::size_t>(i)].force, 100.0f);
    }
}

TEST_F(EnvironmentTest, WhatTheExplosionLeavesAlone) {
    // Only 1 unit from the centre, so nothing but its layer keeps it out.
    ExplodableProbe& otherLayer = Explodable("OtherLayer", {1, 0, 0}, OtherLayer);
    ExplodableProbe& outside = Explodable("Outside", {10, 0, 0});
    Ball("Plain", {0, 1, 0});  // no explodable anywhere above it: skipped
    // The control: without a probe that is reached, the zeros below would also pass for an
    // explosion that did nothing.
    ExplodableProbe& inside = Explodable("Inside", {0, -1, 0});
    Frame();
    game::ExplosionExecutor::Explode({0, 0, 0}, 50.0f, 3.0f);
    EXPECT_EQ(otherLayer.count, 0);
    EXPECT_EQ(outside.count, 0);
    EXPECT_EQ(inside.count, 1);
}

// A radius of zero is still a valid query: the sphere shrinks to a point, and a collider around
// that point counts as hit.
TEST_F(EnvironmentTest, ZeroRadiusFindsOnlyCollidersAtTheCentre) {
    ExplodableProbe& atCentre = Explodable("AtCentre", {0, 0, 0});
    ExplodableProbe& near = Explodable("Near", {2, 0, 0});
    Frame();
    game::ExplosionExecutor::Explode({0, 0, 0}, 50.0f, 0.0f);
    EXPECT_EQ(atCentre.count, 1);
    EXPECT_EQ(near.count, 0);
}

TEST_F(EnvironmentTest, BarrelsAreRegisteredForContent) {
    game::RegisterEnvironmentTypes();
    EXPECT_NE(engine::ComponentRegistry::Find("ExplosionBarrel"), nullptr);
}

}  // namespace
}  // namespace envtest
