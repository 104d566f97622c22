// What a death and a shot in play use is made with the level: a figure's rifle carries its body
// from the start, switched off until the figure dies, and the enemies' bullets wait in a pool
// stocked for the level's enemies. Both behave as if made at the moment they are needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LevelFixture.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/agents/BulletsManager.h"

namespace {

using namespace agentstest;

TEST_F(LevelTest, ARiflesBodyIsMadeWithItsFigureAndSwitchedOnOnlyWhenItFalls) {
    game::AgentView& enemy = Agent("Enemy 1");
    engine::SceneObject* rifle = enemy.Weapon();
    ASSERT_NE(rifle, nullptr);
    engine::Rigidbody* body = rifle->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr) << "made with the figure";
    EXPECT_FALSE(body->Enabled());
    EXPECT_EQ(body->Actor(), nullptr) << "not in the physics world while held";

    // Held, it goes where the figure goes and falls nowhere.
    const engine::Vector3 offset = rifle->GetTransform().Position() - enemy.GetTransform().Position();
    enemy.GetTransform().SetPosition(enemy.GetTransform().Position() + engine::Vector3(0.5f, 0.0f, 0.0f));
    Seconds(0.5f);
    EXPECT_LT(glm::length(rifle->GetTransform().Position() - enemy.GetTransform().Position() - offset), 0.05f);

    enemy.GetDamaged(999, enemy.headCollider.Get());
    EXPECT_EQ(rifle->GetComponent<engine::Rigidbody>(), body) << "the same body, no second one";
    EXPECT_TRUE(body->Enabled());
    EXPECT_NE(body->Actor(), nullptr);
    EXPECT_EQ(rifle->Parent(), nullptr);
    const float before = body->Position().y;
    Frames(1);
    EXPECT_GT(glm::length(body->Velocity()), 1.0f) << "pushed away as it drops, as a free body";
    Seconds(4.0f);
    EXPECT_LT(body->Position().y, before) << "and lands lower than it was held";
}

// The same death in a level loaded afresh (its bodies taken from the ones the first load left)
// drops the rifle and the ragdoll as the first did.
TEST_F(LevelTest, AFigureKilledInALevelLoadedAgainFallsAsItDidTheFirstTime) {
    const auto killAndWatch = [this] {
        // The same draws for the figures' animation offsets and the ragdoll's pick.
        engine::Random::Shared().Seed(7);
        manager.LoadSceneNow("Level");
        world.StepFrames(10, kFrame);
        game::AgentView& enemy = Agent("Enemy 2");
        enemy.GetDamaged(999, enemy.headCollider.Get());
        Seconds(1.0f);
        std::vector<engine::Vector3> placed{enemy.Weapon()->GetTransform().Position()};
        for (const auto& bone : enemy.Ragdoll()->Rigidbodies) placed.push_back(bone->Position());
        return placed;
    };
    const std::vector<engine::Vector3> first = killAndWatch();
    const std::vector<engine::Vector3> second = killAndWatch();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_LT(glm::length(first[i] - second[i]), 0.01f) << "body " << i;
    }
}

game::BulletsManager& Bullets(engine::World& world) {
    game::BulletsManager* bullets = world.FindAll<game::BulletsManager>().front();
    return *bullets;
}

TEST_F(LevelTest, TheBulletPoolIsStockedForTheLevelsEnemiesAndHandsEachBulletToOneShotAtATime) {
    game::BulletsManager& bullets = Bullets(world);
    const std::size_t stock = 2u * static_cast<std::size_t>(bullets.bulletsPerEnemy);  // two enemies
    EXPECT_EQ(bullets.BulletsMade(), stock);
    EXPECT_EQ(bullets.BulletsWaiting(), stock);

    // Up into the sky, far from the player: every bullet stays in flight until its time is up.
    std::vector<const game::BulletView*> flying;
    for (int round = 0; round < 2; ++round) {
        flying.clear();
        for (std::size_t i = 0; i < stock; ++i) {
            bullets.Fire(engine::Vector3(static_cast<float>(i) * 3.0f, 200.0f, 0.0f), engine::Vector3(static_cast<float>(i) * 3.0f, 300.0f, 0.0f));
        }
        for (const game::BulletView* bullet : world.FindAll<game::BulletView>()) flying.push_back(bullet);
        EXPECT_EQ(flying.size(), stock) << "one bullet for each shot";
        std::sort(flying.begin(), flying.end());
        EXPECT_EQ(std::adjacent_find(flying.begin(), flying.end()), flying.end()) << "no bullet handed to two shots";
        EXPECT_EQ(bullets.BulletsMade(), stock) << "the stock was enough";
        EXPECT_EQ(bullets.BulletsWaiting(), 0u);
        Frames(1);
        for (const game::BulletView* bullet : flying) {
            EXPECT_GT(bullet->GetComponent<engine::Rigidbody>()->Velocity().y, 100.0f) << "launched as a new bullet";
        }
        Seconds(4.2f);
        EXPECT_EQ(bullets.BulletsWaiting(), stock) << "every bullet came back";
    }
    // One shot more than the stock makes one bullet more.
    for (std::size_t i = 0; i <= stock; ++i) bullets.Fire(engine::Vector3(0.0f, 200.0f, 0.0f), engine::Vector3(0.0f, 300.0f, 0.0f));
    EXPECT_EQ(bullets.BulletsMade(), stock + 1);
}

}  // namespace
