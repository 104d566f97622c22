// The coin reward's draws reach every amount the table allows, the last ones included: a
// level reward of 200, 210, ..., 490 and a head-shot bonus of 80, 90, ..., 210.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "game/progression/UIMoneyReward.h"

namespace {

TEST(RewardDrawTest, EveryAmountOfBothTablesIsDrawnTheLastOneIncluded) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    auto& reward = scene.CreateObject("Coins").AddComponent<game::UIMoneyReward>();
    world.AwakeScene(scene);
    engine::Random::Shared().Seed(7);
    std::set<int> levels;
    std::set<int> bonuses;
    // 30 and 14 amounts: 3,000 draws miss one of them with a chance far below one in a million.
    for (int i = 0; i < 3000; ++i) {
        reward.AnimateRewards();
        levels.insert(reward.levelReward);
        bonuses.insert(reward.headshotReward);
    }
    std::set<int> allLevels;
    for (int amount = 200; amount <= 490; amount += 10) allLevels.insert(amount);
    std::set<int> allBonuses;
    for (int amount = 80; amount <= 210; amount += 10) allBonuses.insert(amount);
    EXPECT_EQ(levels, allLevels) << "a level reward of 490 is the table's last and must come up";
    EXPECT_EQ(bonuses, allBonuses) << "a bonus of 210 is the table's last and must come up";
}

}  // namespace
