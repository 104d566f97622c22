#include "game/core/GameController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/RecordingAnalyticsClient.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/time/Clock.h"
#include "engine/ui/Text.h"
#include "game/progression/SaveManager.h"
#include "game/ui/UINavigation.h"

namespace {

using gametest::StepSeconds;

// A running world with (optionally) the saved-progress holder, a recording analytics client,
// and the controller made and started as the application-wide container does it.
class GameControllerTest : public ::testing::Test {
protected:
    GameControllerTest() { engine::Analytics::SetClient(analytics); }
    // The client is set for the whole process, so it is taken away again before the next test.
    ~GameControllerTest() override { engine::Analytics::SetClient(nullptr); }

    /// The "level_finish" events reported so far, as (result, progress) pairs.
    std::vector<std::pair<std::string, int>> Finishes() const {
        std::vector<std::pair<std::string, int>> finishes;
        for (const auto& event : analytics->Events()) {
            if (event.name != "level_finish") continue;
            const engine::AnalyticsValue* result = event.params.Find("result");
            const engine::AnalyticsValue* progress = event.params.Find("progress");
            // A missing parameter or one of the wrong kind becomes "(none)" or -1, so a malformed
            // event fails the comparison instead of being skipped.
            finishes.emplace_back(result != nullptr && result->IsString() ? result->AsString() : "(none)",
                                  progress != nullptr && progress->IsInteger() ? progress->AsInteger() : -1);
        }
        return finishes;
    }

    // Call before Start(), or the controller begins at level 0. A negative level leaves the
    // progress of the empty data directory as it is.
    void AddSaveManager(int savedLevel = -1) {
        engine::Scene& scene = world.CreateScene("Persistent");
        save = &scene.CreateObject("Save").AddComponent<game::SaveManager>();
        world.AwakeScene(scene);
        if (savedLevel >= 0) save->SetCurrentLevel(savedLevel);
    }

    void Start() {
        controller.OnInstantiated();
        controller.Initialize();
    }

    // Enemies register, then all die at once.
    void KillAllOf(int enemies) {
        // The rise is needed: the count begins at 0, and setting it to 0 again would not be a fall
        // and so no victory.
        controller.EnemyCount().SetValue(enemies);
        controller.EnemyCount().SetValue(0);
    }

    // Declared first and so destroyed last, after the world whose save component uses the
    // directory.
    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::RecordingAnalyticsClient> analytics = std::make_shared<engine::RecordingAnalyticsClient>();
    engine::World world;
    game::SaveManager* save = nullptr;
    game::GameController controller;
};

TEST_F(GameControllerTest, NoVictoryWithoutEnemiesDying) {
    // The count is 0 when the pipeline subscribes, and a level of civilians only never
    // changes it: neither is a victory.
    Start();
    controller.SetIsCivilKilled(false);
    StepSeconds(world, 5.0f);
    EXPECT_EQ(controller.LevelIndex(), 0);
}

TEST_F(GameControllerTest, VictoryComesTwoSecondsAfterTheLastEnemyDiesAndIsStored) {
    AddSaveManager();
    Start();
    KillAllOf(3);
    StepSeconds(world, 1.9f);
    EXPECT_EQ(controller.LevelIndex(), 0) << "won before the delay was over";
    EXPECT_TRUE(Finishes().empty());
    // Brings the total to 2.1 s, just past the delay, while the 1.9 s above stopped just before
    // it.
    StepSeconds(world, 0.2f);
    EXPECT_EQ(controller.LevelIndex(), 1);
    EXPECT_EQ(save->GetSaveData().currentLevel, 1);
    using Finish = std::pair<std::string, int>;
    EXPECT_EQ(Finishes(), (std::vector<Finish>{{"win", 100}})) << "the win is reported once, complete";

    // A second level in the same run shows that the first victory does not end the subscription to
    // the count.
    KillAllOf(2);
    StepSeconds(world, 2.1f);
    EXPECT_EQ(controller.LevelIndex(), 2);
    EXPECT_EQ(save->GetSaveData().currentLevel, 2);
    EXPECT_EQ(Finishes(), (std::vector<Finish>{{"win", 100}, {"win", 100}}));
}

TEST_F(GameControllerTest, TheVictoryOpensTheWindowOfTheFinishedLevelWhileProgressPointsAtTheNext) {
    AddSaveManager(4);
    engine::Scene& level = world.CreateScene("Level");
    engine::SceneObject& screens = level.CreateObject("Screens");
    auto& navigation = screens.AddComponent<game::UINavigation>();
    engine::SceneObject& window = screens.CreateChild("Victory");
    // Starts hidden, so that finding it active later can only come from the victory.
    window.SetActive(false);
    auto& name = window.AddComponent<engine::Text>();
    navigation.victoryWindowObj = &window;
    navigation.levelNameText = &name;
    world.AwakeScene(level);
    Start();
    KillAllOf(2);
    StepSeconds(world, 1.9f);
    EXPECT_FALSE(window.ActiveSelf());
    StepSeconds(world, 0.2f);
    EXPECT_TRUE(window.ActiveSelf());
    // The name is the finished index plus one, 4 + 1. Taken after the index had advanced to 5, it
    // would read "Level 6".
    EXPECT_EQ(name.GetText(), "Level 5") << "index 4 is the fifth level";
    EXPECT_EQ(save->GetSaveData().currentLevel, 5);
}

TEST_F(GameControllerTest, NoVictoryOnceTheDefeatWindowShowsEvenWithoutADefeatFlag) {
    AddSaveManager(2);
    engine::Scene& level = world.CreateScene("Level");
    engine::SceneObject& screens = level.CreateObject("Screens");
    auto& navigation = screens.AddComponent<game::UINavigation>();
    engine::SceneObject& window = screens.CreateChild("Victory");
    window.SetActive(false);
    navigation.victoryWindowObj = &window;
    world.AwakeScene(level);
    Start();
    navigation.ShowDefeatWindow("CIVILIAN KILLED");
    // Without this the delay would stand still at scale 0, and the test would pass whether or not
    // the window blocks the victory.
    world.GetClock().SetTimeScale(1.0f);  // as if the pause were undone: the delay runs out
    KillAllOf(1);
    StepSeconds(world, 2.1f);
    EXPECT_FALSE(window.ActiveSelf());
    EXPECT_EQ(controller.LevelIndex(), 2) << "the lost level is played again";
    EXPECT_EQ(save->GetSaveData().currentLevel, 2);
}

TEST_F(GameControllerTest, TheIndexKeepsGrowingPastTheSavedValue) {
    AddSaveManager(7);
    Start();
    EXPECT_EQ(controller.LevelIndex(), 7);
    KillAllOf(1);
    StepSeconds(world, 2.1f);
    EXPECT_EQ(controller.LevelIndex(), 8);
    EXPECT_EQ(save->GetSaveData().currentLevel, 8);
}

TEST_F(GameControllerTest, WithoutSavedProgressTheRunStartsAtLevelZeroAndStillWins) {
    Start();
    EXPECT_EQ(controller.LevelIndex(), 0);
    KillAllOf(1);
    StepSeconds(world, 2.1f);
    // The index lives in the controller, so it advances even when there is nowhere to save it.
    EXPECT_EQ(controller.LevelIndex(), 1);
}

TEST_F(GameControllerTest, ADefeatBeforeOrWithinTheDelayCancelsTheVictory) {
    struct Case {
        const char* name;
        bool civilian;
        // Also the time stepped before the defeat is set; 1.5 and 1.9 both fall inside the
        // two-second delay.
        float secondsAfterLastKill;  // < 0: the flag is set before the last enemy dies
    };
    const Case cases[] = {
        {"civilian killed before", true, -1.0f},
        {"player killed before", false, -1.0f},
        {"civilian killed within", true, 1.5f},
        {"player killed within", false, 1.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own controller, so no flag or pending delay carries over from the
        // case before. The fixture's controller is never started here and cannot add a win.
        game::GameController run;
        run.OnInstantiated();
        run.Initialize();
        auto defeat = [&] { c.civilian ? run.SetIsCivilKilled(true) : run.SetIsPlayerKilled(true); };
        run.EnemyCount().SetValue(2);
        if (c.secondsAfterLastKill < 0.0f) defeat();
        run.EnemyCount().SetValue(0);
        if (c.secondsAfterLastKill >= 0.0f) {
            StepSeconds(world, c.secondsAfterLastKill);
            defeat();
        }
        // Long enough to pass the end of the delay in all cases, so a victory that was not
        // cancelled would show.
        StepSeconds(world, 3.0f);
        EXPECT_EQ(run.LevelIndex(), 0);
        EXPECT_TRUE(Finishes().empty()) << "no win reported";
    }
}

TEST_F(GameControllerTest, AReloadWithThreeEnemiesAliveAndNoDefeatIsNoVictory) {
    // The reload's own reset of the count to 0 must not read as the last enemy dying.
    AddSaveManager();
    Start();
    controller.EnemyCount().SetValue(3);
    // No defeat flag is set here, so the reload itself has to keep its drop from 3 to 0 from
    // counting as a win.
    controller.ReloadScene();
    EXPECT_EQ(controller.EnemyCount().Value(), 0);
    StepSeconds(world, 3.0f);
    EXPECT_EQ(controller.LevelIndex(), 0);
    EXPECT_EQ(save->GetSaveData().currentLevel, 0);
    EXPECT_TRUE(Finishes().empty());
}

TEST_F(GameControllerTest, AReloadWithEnemiesAliveResetsTheRunWithoutAVictory) {
    Start();
    int reloadCommands = 0;
    auto subscription = controller.OnSceneReloadCommand().Subscribe([&] { ++reloadCommands; });
    controller.EnemyCount().SetValue(3);
    controller.SetIsPlayerKilled(true);
    // The reload has to set the scale back to 1, or the delay of the next victory would never run
    // out.
    world.GetClock().SetTimeScale(0.0f);  // the defeat window freezes the game

    controller.ReloadScene();

    EXPECT_EQ(reloadCommands, 1);
    EXPECT_EQ(controller.EnemyCount().Value(), 0);
    EXPECT_FALSE(controller.IsPlayerKilled());
    EXPECT_FALSE(controller.IsCivilKilled());
    EXPECT_FLOAT_EQ(world.GetClock().TimeScale(), 1.0f);
    StepSeconds(world, 3.0f);
    EXPECT_EQ(controller.LevelIndex(), 0);

    // The next load's enemies can still win it: the reload left nothing suppressing victory.
    KillAllOf(1);
    StepSeconds(world, 2.1f);
    EXPECT_EQ(controller.LevelIndex(), 1);
}

TEST_F(GameControllerTest, AVictoryPendingWhenTheReloadComesDiesWithTheSceneItStartedIn) {
    // The last enemy dies, a bullet already in flight kills the player a moment later and
    // the player restarts: the reload clears the defeat flags, and a victory still waiting
    // out its delay would open over the fresh level, pay and advance the index.
    struct Case {
        const char* name;
        float secondsBeforeReload;
        bool playerKilled;
    };
    const Case cases[] = {
        {"player killed, restart at once", 0.1f, true},
        {"player killed, restart late in the delay", 1.9f, true},
        {"no defeat, reload within the delay", 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::GameController run;
        run.OnInstantiated();
        run.Initialize();
        run.EnemyCount().SetValue(2);
        run.EnemyCount().SetValue(0);
        StepSeconds(world, c.secondsBeforeReload);
        if (c.playerKilled) run.SetIsPlayerKilled(true);
        run.ReloadScene();
        StepSeconds(world, 3.0f);
        EXPECT_EQ(run.LevelIndex(), 0) << "the pending victory arrived after the reload";
        EXPECT_TRUE(Finishes().empty()) << "a win was reported for the level being left";

        // The fresh level can still be won, two seconds after its own last enemy.
        run.EnemyCount().SetValue(1);
        run.EnemyCount().SetValue(0);
        StepSeconds(world, 1.9f);
        EXPECT_EQ(run.LevelIndex(), 0);
        StepSeconds(world, 0.2f);
        EXPECT_EQ(run.LevelIndex(), 1) << "the new level's own victory was lost";
        analytics->Clear();
    }
}

TEST_F(GameControllerTest, TheVictoryDelayStandsStillAtTimeScaleZero) {
    Start();
    KillAllOf(1);
    world.GetClock().SetTimeScale(0.0f);
    // Ten seconds of frames at scale 0 add nothing to the delay, so the full two seconds are still
    // to come when the scale returns to 1.
    StepSeconds(world, 10.0f);
    EXPECT_EQ(controller.LevelIndex(), 0);
    world.GetClock().SetTimeScale(1.0f);
    StepSeconds(world, 2.1f);
    EXPECT_EQ(controller.LevelIndex(), 1);
}

}  // namespace

namespace {

TEST_F(GameControllerTest, AVictoryDueExactlyAtAFramesEndArrivesInThatFrame) {
    // Frames of a quarter second add up to exactly 2 s after eight: the delay is due at the
    // end of the eighth frame, not one frame later.
    Start();
    KillAllOf(2);
    world.StepFrames(7, 0.25f);
    EXPECT_EQ(controller.LevelIndex(), 0) << "won before the two seconds were up";
    world.StepFrames(1, 0.25f);
    EXPECT_EQ(controller.LevelIndex(), 1) << "the victory due at exactly 2 s did not come in the frame that reached it";
}

}  // namespace

namespace {

// A won level played again: the level played is the replayed one, its win is reported, and
// the progress index (and the saved level) stays where the player had it.
TEST_F(GameControllerTest, AReplayedWinLeavesTheProgressWhereItWas) {
    AddSaveManager(5);
    Start();
    ASSERT_EQ(controller.LevelIndex(), 5);
    ASSERT_TRUE(controller.PlayLevel(2));
    EXPECT_TRUE(controller.IsReplaying());
    EXPECT_EQ(controller.LevelIndex(), 2) << "the level played is the replayed one";
    EXPECT_EQ(controller.ProgressLevelIndex(), 5);
    EXPECT_EQ(save->GetSaveData().currentLevel, 5) << "choosing a replay stores nothing";

    KillAllOf(3);
    StepSeconds(world, 2.1f);
    EXPECT_EQ(Finishes(), (std::vector<std::pair<std::string, int>>{{"win", 100}}));
    EXPECT_EQ(save->GetSaveData().currentLevel, 5) << "a replayed win must not move the saved level";
    EXPECT_FALSE(controller.IsReplaying()) << "after the replay the game goes on from the progress";
    EXPECT_EQ(controller.LevelIndex(), 5);

    // The level after it is a new one, and its win moves the progress on as always.
    KillAllOf(2);
    StepSeconds(world, 2.1f);
    EXPECT_EQ(save->GetSaveData().currentLevel, 6);
}

TEST_F(GameControllerTest, PlayLevelRefusesWhatIsNotReachedAndEndsAReplayAtTheProgress) {
    AddSaveManager(3);
    Start();
    EXPECT_FALSE(controller.PlayLevel(4)) << "a level not reached yet";
    EXPECT_FALSE(controller.PlayLevel(-1));
    EXPECT_FALSE(controller.IsReplaying());
    EXPECT_EQ(controller.LevelIndex(), 3);

    ASSERT_TRUE(controller.PlayLevel(0));
    EXPECT_EQ(controller.LevelIndex(), 0);
    // A defeat's restart plays the replayed level again.
    controller.ReloadScene();
    EXPECT_EQ(controller.LevelIndex(), 0);
    ASSERT_TRUE(controller.PlayLevel(3));
    EXPECT_FALSE(controller.IsReplaying());
    EXPECT_EQ(controller.LevelIndex(), 3);
    EXPECT_EQ(save->GetSaveData().currentLevel, 3);
}

TEST_F(GameControllerTest, TheCopyPlannedAtALevelStartHoldsEveryLevelItsEndCanLeadTo) {
    // Planned when a level starts, the copy must hold the level that follows a win, a defeat
    // (the same level) and a replayed level's win (the progress level).
    struct Case {
        int replay;  // -1: no replay
        bool win;
    };
    for (const Case c : {Case{-1, true}, Case{-1, false}, Case{2, true}, Case{2, false}}) {
        SCOPED_TRACE("replay " + std::to_string(c.replay) + (c.win ? ", won" : ", lost"));
        game::GameController run;
        run.SetLevelIndex(5);
        if (c.replay >= 0) {
            ASSERT_TRUE(run.PlayLevel(c.replay));
        }
        const game::NextCopyPlan plan = run.PlanNextCopy();
        ASSERT_TRUE(plan.step) << "the copy is trimmed while it is prepared";
        int next = run.LevelIndex();
        if (c.win) next = c.replay >= 0 ? 5 : 6;
        EXPECT_TRUE(plan.Holds(next));
        EXPECT_FALSE(plan.Holds(c.replay >= 0 ? 3 : 4)) << "a level only the level list reaches is not kept";
    }
    EXPECT_TRUE(game::NextCopyPlan{}.Holds(7)) << "no plan keeps every level";
}

}  // namespace
