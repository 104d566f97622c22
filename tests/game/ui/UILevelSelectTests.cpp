// The level list of the shipped screens, in this folder's two-level scene: what it offers
// as the progress grows, and a replay through it, played and won as the game plays it.
#include "game/ui/UILevelSelect.h"

#include <gtest/gtest.h>

#include <string>

#include "ScreensContentFixture.h"
#include "engine/ui/Button.h"

namespace screenstest {
namespace {

// Tile names count from 1, so appending "2" gives the second level's tile, and "/State" after that
// its label.
constexpr const char* kTile = "Screens/Levels/Window/Panel/Grid/Level";

class LevelListTest : public ScreensContentTest {
protected:
    std::string State(int level) const { return Label(kTile + std::to_string(level) + "/State"); }
    // Asks the button itself, so a tile that is drawn but locked counts as not pressable.
    bool Pressable(int level) const {
        return Get(kTile + std::to_string(level)).GetComponent<engine::Button>()->IsInteractable();
    }
    game::IGameController& Controller() { return Project().Resolve<game::IGameController>(); }

    // Needs the victory window up, so it follows WinTheLevel. The navigation is taken before the
    // tap, since after the reload Current() would already name the new scene's one and there would
    // be nothing to tell the two apart.
    void NextLevel() {
        Seconds(1.2f);
        engine::Ref<game::UINavigation> old = game::UINavigation::Current();
        Tap("Screens/Victory/Window/Panel/NextButton");
        AwaitReload(old);
    }
};

TEST_F(LevelListTest, AFreshGameOffersTheFirstLevelAndLocksTheRest) {
    Launch();
    ASSERT_FALSE(Shown("Screens/Levels/Window"));
    Tap("Screens/MainMenu/Content/LevelsButton");
    ASSERT_TRUE(Shown("Screens/Levels/Window"));
    EXPECT_EQ(State(1), "PLAY");
    EXPECT_EQ(State(2), "LOCKED");
    EXPECT_FALSE(Pressable(2));
    for (int level = 3; level <= 10; ++level) {
        EXPECT_FALSE(Shown(kTile + std::to_string(level))) << "the scene holds two levels, not " << level;
    }
    // A locked level takes no press; the current one only closes the list.
    Tap(std::string(kTile) + "2");
    EXPECT_TRUE(Shown("Screens/Levels/Window"));
    // The reference tests true as long as the loaded scene's navigation lives; the sixty frames
    // below give a reload the time to show itself.
    engine::Ref<game::UINavigation> same = game::UINavigation::Current();
    Tap(std::string(kTile) + "1");
    EXPECT_FALSE(Shown("Screens/Levels/Window"));
    Frames(60);
    EXPECT_TRUE(same) << "the level already loaded was loaded again";
    EXPECT_EQ(Count("level_start"), 0) << "the list must not start play";
}

TEST_F(LevelListTest, AReplayedLevelPaysAgainAndLeavesTheSavedLevelWhereItWas) {
    Launch();
    WinTheLevel();
    NextLevel();
    // The saved level counts from 0 and the titles from 1, so a stored 1 is "Level 2".
    ASSERT_EQ(Saved().currentLevel, 1);
    ASSERT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 2");

    Tap("Screens/MainMenu/Content/LevelsButton");
    EXPECT_EQ(State(1), "REPLAY");
    EXPECT_EQ(State(2), "PLAY");
    engine::Ref<game::UINavigation> before = game::UINavigation::Current();
    Tap(std::string(kTile) + "1");
    AwaitReload(before);

    EXPECT_TRUE(Controller().IsReplaying());
    // Played index 0 and saved index 1 differ here, which is the state a replay has to keep apart.
    EXPECT_EQ(Controller().LevelIndex(), 0);
    EXPECT_TRUE(Find("Content/Level 1")->ActiveSelf()) << "the chosen level is the one loaded";
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 1");
    EXPECT_EQ(Label("Screens/MainMenu/Content/Targets/Count"), "x2");
    EXPECT_EQ(Saved().currentLevel, 1) << "choosing a replay stores nothing";

    // Read after the first win is paid, so the difference below is the replay's pay alone.
    const int coins = Saved().coins;
    WinTheLevel();
    ASSERT_TRUE(Shown("Screens/Victory"));
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/LevelName"), "Level 1");
    EXPECT_GE(Saved().coins - coins, 280) << "a replayed win pays as every win does";
    EXPECT_LE(Saved().coins - coins, 700);
    EXPECT_EQ(Saved().currentLevel, 1) << "the saved level must not move back (nor on)";
    const auto& starts = analytics->Events();
    int replayStarts = 0;
    for (const auto& event : starts) {
        if (event.name != "level_start") continue;
        ++replayStarts;
        // The first level_start belongs to the win before the replay, the second to the replay
        // itself. The event counts levels from 1, so played index 0 must be reported as 1; a 2
        // would mean that the saved level was sent instead.
        if (replayStarts == 2) {
            EXPECT_TRUE(*event.params.Find("level_number") == engine::AnalyticsValue(1)) << "the level played";
        }
    }
    EXPECT_EQ(replayStarts, 2);

    // After the replay the game goes on from the progress: level 2 again, not level 2 past it.
    NextLevel();
    EXPECT_FALSE(Controller().IsReplaying());
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 2");
    EXPECT_EQ(Saved().currentLevel, 1);
}

}  // namespace
}  // namespace screenstest
