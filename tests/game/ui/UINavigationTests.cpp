/*
 * Checks the windows that end a level: victory with its progress dots and next button, and defeat
 * with its reason and restart button. Tests start the scene, ask the navigation for a window, and
 * then read which objects are active, the recorded finish events, the clock's time scale and the
 * reload count. The window that opens first rules out the other, and a second defeat changes
 * nothing.
 */
#include "game/ui/UINavigation.h"

#include <gtest/gtest.h>

#include <string>

#include "ScreensFixture.h"
#include "engine/platform/AnalyticsValue.h"
#include "game/core/EGunState.h"

namespace screenstest {
namespace {

class UINavigationTest : public ScreensFixture {
protected:
    /// Drags on the look area by `by` pixels: the first move starts the drag, the second turns.
    void Drag(engine::Vector2 by) {
        // Every pointer step gets a frame of its own, so press, drag start, turn and release are
        // not collapsed into one. The release happens where the last move ended and so adds no
        // further movement.
        Press(LookPoint);
        Frames(1);
        MoveTo(LookPoint + engine::Vector2(1.0f, 0.0f));
        Frames(1);
        MoveTo(LookPoint + by);
        Frames(1);
        Release(LookPoint + by);
        Frames(1);
    }
};

TEST_F(UINavigationTest, RegistersAsCurrentAndTheDefeatWindowHidesItselfOnTheFirstFrame) {
    ASSERT_TRUE(defeat->ActiveSelf()) << "authored active, so that its first frame runs";
    Start();
    EXPECT_EQ(game::UINavigation::Current(), navigation);
    EXPECT_FALSE(defeat->ActiveSelf());
    EXPECT_FALSE(victory->ActiveSelf());
    Unload();
    // Unloading must clear the current instance, or later callers would be handed a destroyed
    // object.
    EXPECT_EQ(game::UINavigation::Current(), nullptr);
}

struct DotsCase {
    int levelId;
    const char* dots;
};

class VictoryDotsTest : public ScreensFixture, public ::testing::WithParamInterface<DotsCase> {};

// Five dots: the won level's own dot counts as reached; past the last dot all are.
TEST_P(VictoryDotsTest, NamesTheLevelMarksTheReachedDotsAndReplacesTheGameplayDisplay) {
    Start();
    const DotsCase& c = GetParam();
    navigation->ShowVictoryWindow(c.levelId, "Level " + std::to_string(c.levelId + 1));
    EXPECT_EQ(Dots(), c.dots);
    EXPECT_EQ(levelName->GetText(), "Level " + std::to_string(c.levelId + 1));
    EXPECT_TRUE(victory->ActiveSelf());
    EXPECT_FALSE(gameplay->ActiveSelf());
    EXPECT_TRUE(navigation->IsVictoryShown());
}

// Id 4 lands exactly on the last of the five dots, while 7 lies beyond it and must still mark all
// five without running past the end.
INSTANTIATE_TEST_SUITE_P(Indices, VictoryDotsTest,
                         ::testing::Values(DotsCase{0, "R...."}, DotsCase{2, "RRR.."}, DotsCase{4, "RRRRR"},
                                           DotsCase{7, "RRRRR"}));

TEST_F(UINavigationTest, TheNextButtonIsIgnoredDuringTheCoinCountAndReloadsOncePerPressAfterIt) {
    Start();
    navigation->ShowVictoryWindow(0, "Level 1");
    // Half a second falls inside the coin count. The second wait brings the total to 1.0 s, by
    // which time canGoNext must be set.
    Wait(0.5f);
    nextButton->Click();
    EXPECT_EQ(reloadCount, 0) << "pressed at 0.5 s, while the coins count";
    Wait(0.5f);
    ASSERT_TRUE(reward->canGoNext);
    nextButton->Click();
    EXPECT_EQ(reloadCount, 1);
    nextButton->Click();
    EXPECT_EQ(reloadCount, 2) << "an early press was ignored, not queued; each later press reloads";
}

TEST_F(UINavigationTest, WithoutACoinPanelTheNextButtonHasNothingToWaitFor) {
    // Switched off before Start so that the panel never becomes the current one, which the
    // assertion below confirms.
    reward->Owner().SetActive(false);
    Start();
    ASSERT_EQ(game::UIMoneyReward::Current(), nullptr);
    navigation->ShowVictoryWindow(0, "Level 1");
    nextButton->Click();
    EXPECT_EQ(reloadCount, 1);
}

TEST_F(UINavigationTest, AnUnsetVictoryWindowSkipsTheWholeVictory) {
    navigation->victoryWindowObj.Reset();
    Start();
    // A balance other than zero makes the later check meaningful: exactly 100 means that nothing
    // was added.
    save->AddCoins(100);
    navigation->ShowVictoryWindow(3, "Level 4");
    EXPECT_EQ(Dots(), "?????");
    EXPECT_EQ(save->GetSaveData().coins, 100) << "no reward paid";
    EXPECT_TRUE(gameplay->ActiveSelf());
}

// percent is the whole part of killed * 100 / total: 2 of 3 is 66.67 and must give 66, not 67.
// With 0 of 0 the expected answer is 0, so an empty level must not lead to a division by zero.
struct PercentCase {
    int killed, total, percent;
};

class DefeatPercentTest : public ScreensFixture, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(DefeatPercentTest, ReportsTheLossWithTheShareOfEnemiesKilledCutTowardsZero) {
    Start();
    const PercentCase& c = GetParam();
    hud->killedEnemiesOnLevel = c.killed;
    hud->totalEnemiesOnLevel = c.total;
    navigation->ShowDefeatWindow("YOU'VE BEEN KILLED");
    const auto finishes = Finishes();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(*finishes[0].params.Find("result"), engine::AnalyticsValue("lose"));
    EXPECT_EQ(*finishes[0].params.Find("progress"), engine::AnalyticsValue(c.percent));
}

INSTANTIATE_TEST_SUITE_P(Shares, DefeatPercentTest,
                         ::testing::Values(PercentCase{1, 3, 33}, PercentCase{2, 3, 66}, PercentCase{0, 0, 0},
                                           PercentCase{3, 3, 100}));

TEST_F(UINavigationTest, DefeatShowsTheReasonStopsTimeAndDraggingButRestartStillWorks) {
    Start();
    // A drag turns the view before the defeat...
    const engine::Vector3 before = PivotEuler();
    Drag(engine::Vector2(80.0f, 0.0f));
    // Without proof that this drag turns the view, the unchanged angles after the defeat would say
    // nothing.
    ASSERT_NE(PivotEuler().y, before.y) << "the fixture's drag must turn the view";
    // The scope is put up first, so ZoomingOut below can only come from the defeat.
    ForceState(game::EGunState::Zoomed);

    navigation->ShowDefeatWindow("CIVILIAN KILLED");
    EXPECT_TRUE(defeat->ActiveSelf());
    EXPECT_EQ(reason->GetText(), "CIVILIAN KILLED");
    EXPECT_EQ(world.GetClock().TimeScale(), 0.0f);
    EXPECT_EQ(State(), game::EGunState::ZoomingOut) << "the scope comes down at once";
    EXPECT_FALSE(lookRotate->Enabled());
    EXPECT_FALSE(fireRotate->Enabled());

    // ...and none after it.
    const engine::Vector3 stopped = PivotEuler();
    // This drag has another direction and a vertical part, and the whole angle is compared, so
    // neither axis may move.
    Drag(engine::Vector2(-120.0f, 40.0f));
    EXPECT_EQ(PivotEuler(), stopped);

    restartButton->Click();
    EXPECT_EQ(reloadCount, 1) << "the restart does not wait for anything";
}

TEST_F(UINavigationTest, ASecondDefeatReportsNothingMoreAndKeepsTheFirstReason) {
    Start();
    hud->totalEnemiesOnLevel = 4;
    hud->killedEnemiesOnLevel = 1;
    navigation->ShowDefeatWindow("YOU'VE BEEN KILLED");
    // The share moves from 1 of 4 to 2 of 4, so a second report would have carried a different
    // percentage; none may be sent.
    hud->killedEnemiesOnLevel = 2;
    navigation->ShowDefeatWindow("CIVILIAN KILLED");
    EXPECT_EQ(Finishes().size(), 1u);
    EXPECT_EQ(reason->GetText(), "YOU'VE BEEN KILLED");
    EXPECT_TRUE(navigation->IsDefeatShown());
}

TEST_F(UINavigationTest, NoVictoryOpensOverTheDefeatWindowAndNoDefeatOverTheVictoryWindow) {
    {
        Start();
        navigation->ShowDefeatWindow("CIVILIAN KILLED");
        navigation->ShowVictoryWindow(0, "Level 1");
        EXPECT_FALSE(victory->ActiveSelf());
        // Untouched dots show that the refused call stopped before filling in the window, not
        // merely before showing it.
        EXPECT_EQ(Dots(), "?????");
        EXPECT_EQ(save->GetSaveData().coins, 0) << "no reward paid for a lost level";
    }
}

TEST_F(UINavigationTest, ADefeatAfterTheVictoryWindowOpenedIsIgnored) {
    Start();
    navigation->ShowVictoryWindow(1, "Level 2");
    navigation->ShowDefeatWindow("CIVILIAN KILLED");
    EXPECT_FALSE(defeat->ActiveSelf());
    EXPECT_TRUE(Finishes().empty());
    // Normal time scale and enabled dragging show that the ignored defeat left none of its side
    // effects behind.
    EXPECT_EQ(world.GetClock().TimeScale(), 1.0f);
    EXPECT_TRUE(lookRotate->Enabled());
}

}  // namespace
}  // namespace screenstest
