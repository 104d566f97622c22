// A figure shot dead falls as a ragdoll, which comes to rest and stops costing a step: every
// bone asleep or settled within a few seconds, still jointed, and moving again when pushed.
// (Explosions do not look at the ragdoll layer, so what pushes it is its own body's push.)
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/agents/RigidbodyHolder.h"

namespace {

using namespace agentstest;

TEST_F(LevelTest, ARagdollComesToRestAndWakesWholeWhenPushed) {
    game::AgentView& enemy = Agent("Enemy 1");
    ShootAt([&] { return HeadOf(enemy); });
    ASSERT_TRUE(enemy.isDead);
    game::RigidbodyHolder* ragdoll = enemy.Ragdoll();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_FALSE(ragdoll->Rigidbodies.empty());
    auto& physics = world.GetModule<engine::PhysicsWorld>();
    Frames(1);  // the bones' joints connect in the first step
    const int joints = physics.ConnectedJointCount();
    ASSERT_GT(joints, 0);

    const auto atRest = [&] {
        for (const auto& bone : ragdoll->Rigidbodies) {
            if (bone && bone->Actor() != nullptr && !bone->IsKinematic() && !bone->IsSleeping()) return false;
        }
        return true;
    };
    int frames = 0;
    while (!atRest() && frames < 5 * 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(atRest()) << "the ragdoll still moves five seconds after it fell";
    EXPECT_EQ(physics.ConnectedJointCount(), joints) << "still in one piece";
    for (const auto& bone : ragdoll->Rigidbodies) {
        EXPECT_GT(bone->Position().y, -1.0f) << bone->Owner().Name() << " sank through the ground";
    }
    EXPECT_GT(physics.SettledBodyCount(), 0);

    // Pushed at one bone: the whole ragdoll wakes (a settled bone would pin the rest by its
    // joints) and moves.
    engine::Rigidbody& pelvis = *ragdoll->Rigidbodies.front();
    const engine::Vector3 rest = pelvis.Position();
    pelvis.AddExplosionForce(400.0f * pelvis.Mass(), rest + engine::Vector3(-1.0f, -0.5f, 0.0f), 3.0f);
    for (const auto& bone : ragdoll->Rigidbodies) EXPECT_FALSE(bone->IsSleeping()) << bone->Owner().Name();
    Frames(15);
    EXPECT_GT(glm::length(pelvis.Position() - rest), 0.1f) << "pushed along";
}

}  // namespace
