/*
 * Checks how a win's coins are drawn, paid and counted up on the labels. AnimateRewards draws the
 * two amounts from the shared generator and pays them into the save at once; the frames that
 * follow only move the labels from the old balance to the new one over a second. canGoNext stays
 * false until that count is practically done. Tests that need known amounts reseed the shared
 * generator just before the call.
 */
#include "game/progression/UIMoneyReward.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "RewardFixture.h"
#include "engine/math/Random.h"

namespace rewardtest {
namespace {

class UIMoneyRewardTest : public RewardFixture {
protected:
    // A seed of the shared generator whose next two draws are `level` from [20, 50) and
    // `bonus` from [8, 22), found with a generator of our own.
    static std::uint64_t SeedDrawing(int level, int bonus) {
        // Level is drawn before bonus, and the search only works while the panel draws in that
        // same order. There are 30 x 14 = 420 possible pairs, so 100000 seeds leave ample room for
        // a match.
        for (std::uint64_t seed = 1; seed < 100000; ++seed) {
            engine::Random probe(seed);
            const int a = probe.Range(20, 50);
            const int b = probe.Range(8, 22);
            if (a == level && b == bonus) return seed;
        }
        ADD_FAILURE() << "no seed draws " << level << " and " << bonus;
        return 0;
    }
};

TEST_F(UIMoneyRewardTest, TheBalanceLabelsShowTheSavedBalanceFromTheFirstFrame) {
    save->AddCoins(735);
    Start();
    EXPECT_EQ(game::UIMoneyReward::Current(), reward);
    EXPECT_EQ(balanceText->GetText(), "735");
    EXPECT_EQ(secondBalanceText->GetText(), "735");
    EXPECT_FALSE(reward->canGoNext);
}

TEST_F(UIMoneyRewardTest, AWinIsPaidBeforeTheCountWhichRunsOneSecond) {
    save->AddCoins(1000);
    Start();
    // Seeded after Start, directly before the draws, because any other use of the shared generator
    // in between would shift them.
    engine::Random::Shared().Seed(SeedDrawing(30, 10));  // a reward of 300 and a bonus of 100
    reward->AnimateRewards();
    EXPECT_EQ(save->GetSaveData().coins, 1400) << "paid before anything is counted";
    EXPECT_EQ(balanceText->GetText(), "1000");

    // Quarter-second frames keep the shares exact: 1/4, 1/2, 3/4, all of it.
    const char* expected[][3] = {{"75", "25", "1100"}, {"150", "50", "1200"}, {"225", "75", "1300"}, {"300", "100", "1400"}};
    // After the first quarter: 300 / 4 = 75, 100 / 4 = 25, and 1000 + 400 / 4 = 1100.
    for (int quarter = 0; quarter < 4; ++quarter) {
        SCOPED_TRACE("after " + std::to_string(quarter + 1) + " quarter seconds");
        EXPECT_FALSE(reward->canGoNext);
        world.StepFrames(1, 0.25f);
        EXPECT_EQ(levelRewardText->GetText(), expected[quarter][0]);
        EXPECT_EQ(bonusText->GetText(), expected[quarter][1]);
        EXPECT_EQ(balanceText->GetText(), expected[quarter][2]);
        EXPECT_EQ(secondBalanceText->GetText(), expected[quarter][2]);
    }
    EXPECT_TRUE(reward->canGoNext);
    world.StepFrames(3, 0.25f);
    EXPECT_EQ(balanceText->GetText(), "1400") << "the count stops at the new balance";
    EXPECT_EQ(save->GetSaveData().coins, 1400);
}

TEST_F(UIMoneyRewardTest, APanelInAWindowHiddenAtLoadCountsFromTheBalanceBeforeTheWin) {
    save->AddCoins(1000);
    engine::SceneObject& victory = *reward->Owner().Parent();
    victory.SetActive(false);
    Start();
    engine::Random::Shared().Seed(SeedDrawing(30, 10));
    victory.SetActive(true);  // the victory window opens; the panel comes to life now
    // The save already holds 1400 when the panel gets its first frame. A start value read from the
    // save that late would make the labels begin at 1400 instead of 1000.
    reward->AnimateRewards();
    world.StepFrames(1, 0.25f);  // the panel's first frame
    EXPECT_EQ(balanceText->GetText(), "1100");
    world.StepFrames(3, 0.25f);
    EXPECT_EQ(balanceText->GetText(), "1400");
    EXPECT_EQ(save->GetSaveData().coins, 1400);
}

TEST_F(UIMoneyRewardTest, TheNextButtonsOpenInTheFirstFrameEndingAtOrAfterPointNineNineSeconds) {
    Start();
    reward->AnimateRewards();
    world.StepFrames(49, 0.02f);  // 0.98 s
    EXPECT_FALSE(reward->canGoNext);
    world.StepFrames(1, 0.02f);  // 1.00 s: the share left is at most 0.01
    EXPECT_TRUE(reward->canGoNext);
}

TEST_F(UIMoneyRewardTest, TheDrawsCoverTheirRangesInStepsOfTenAndEachIsPaid) {
    Start();
    std::set<int> levels;
    std::set<int> bonuses;
    int paid = 0;
    // With 600 wins, the chance of missing a given one of the 30 level values is about
    // (29/30)^600, near one in a billion, so the full sets can be demanded.
    for (int win = 0; win < 600; ++win) {
        reward->AnimateRewards();
        levels.insert(reward->levelReward);
        bonuses.insert(reward->headshotReward);
        paid += reward->levelReward + reward->headshotReward;
    }
    std::set<int> allLevels;
    // The upper ends of the draws are exclusive: 49 gives 490 and 21 gives 210.
    for (int v = 200; v <= 490; v += 10) allLevels.insert(v);
    std::set<int> allBonuses;
    for (int v = 80; v <= 210; v += 10) allBonuses.insert(v);
    EXPECT_EQ(levels, allLevels);
    EXPECT_EQ(bonuses, allBonuses);
    EXPECT_EQ(save->GetSaveData().coins, paid);
}

}  // namespace
}  // namespace rewardtest
