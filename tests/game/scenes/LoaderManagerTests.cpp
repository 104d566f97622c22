#include <string>
#include <vector>

#include "ScenesTestSupport.h"
#include "engine/scene/SceneOutline.h"
#include "game/scenes/LoaderManager.h"
#include "game/scenes/ReloadSceneManager.h"

using namespace scenestest;

namespace {

// The game fixture has six objects and its gates are the first and the last: held at the
// first the load reports 0, held at the last 0.9 × 5 / 6 (five objects built; 0.9 is the
// engine's "prepared").
constexpr float ProgressAtLastGate = 0.9f * 5.0f / 6.0f;

class LoaderManagerTest : public ScenesFixture {
protected:
    engine::Image* Bar() { return Find("Canvas/FillBar")->GetComponent<engine::Image>(); }
    /// Steps frames until the game scene is active, recording the bar's fill after every
    /// frame in which it still exists.
    void StepUntilGameScene(const engine::Ref<engine::Image>& bar, std::vector<float>& fills) {
        for (int i = 0; i < 1000 && world.ActiveScene().Name() != "Game"; ++i) {
            Step();
            if (bar) fills.push_back(bar->FillAmount());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(world.ActiveScene().Name(), "Game");
    }
};

TEST_F(LoaderManagerTest, BarStartsAtZeroFollowsTheLoadAndTheGameSceneTakesOver) {
    LoadGate::Arm();
    manager.LoadSceneNow("Loading");
    engine::Ref<engine::Image> bar(Bar());
    ASSERT_FLOAT_EQ(bar->FillAmount(), 1.0f) << "fixture: the bar is authored full";

    Step();
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f) << "first frame";
    ASSERT_TRUE(LoadGate::WaitUntilReached(1));
    world.StepFrames(3, Frame);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
    EXPECT_EQ(world.ActiveScene().Name(), "Loading");

    LoadGate::Open(1);
    ASSERT_TRUE(LoadGate::WaitUntilReached(2));
    Step();
    EXPECT_NEAR(bar->FillAmount(), ProgressAtLastGate, 1e-5f) << "the bar shows the reported progress";
    Step();
    EXPECT_NEAR(bar->FillAmount(), ProgressAtLastGate, 1e-5f);

    LoadGate::Disarm();
    std::vector<float> fills{bar->FillAmount()};
    StepUntilGameScene(bar, fills);
    for (std::size_t i = 1; i < fills.size(); ++i) {
        EXPECT_GE(fills[i], fills[i - 1]) << "the bar never goes back (frame " << i << ")";
        EXPECT_LE(fills[i], 0.9f) << "below 1 until the switch";
    }

    EXPECT_EQ(world.ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(world.Scenes().size(), 1u) << "the loading screen is gone";
    EXPECT_FALSE(bar);
    EXPECT_NE(game::ReloadSceneManager::Current(), nullptr) << "the game scene is awake";
}

// A loading screen kept across the switch (say, to fade it out over the game) sees the
// load complete: its bar ends full and stays so.
TEST_F(LoaderManagerTest, BarEndsFullOnceTheLoadCompletes) {
    manager.LoadSceneNow("Loading");
    engine::Ref<engine::Image> bar(Bar());
    world.KeepAcrossScenes(bar->Owner());
    std::vector<float> fills;
    StepUntilGameScene(bar, fills);
    ASSERT_TRUE(bar);
    EXPECT_LT(bar->FillAmount(), 1.0f) << "the switch comes at the end of the frame, after the bar's update";
    Step();
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
    bar->SetFillAmount(0.5f);
    world.StepFrames(3, Frame);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.5f) << "the routine has ended";
}

TEST_F(LoaderManagerTest, LoadsTheGameSceneWithoutABar) {
    manager.LoadSceneNow("LoadingBare");
    engine::Ref<engine::Image> none;
    std::vector<float> fills;
    StepUntilGameScene(none, fills);
    EXPECT_EQ(world.ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(world.Scenes().size(), 1u);
}

// The copy is planned as the registered planner says, asked until the switch; here a "level"
// is a gate object: the plan for level 1 leaves out Gate B, the one for level 2 Gate A.
struct GatePlanner {
    inline static int wanted = 1;
    inline static int asked = 0;
    static game::NextCopyPlan Plan(engine::World&) {
        ++asked;
        game::NextCopyPlan plan;
        plan.levelIndices = {wanted};
        plan.leaveOut = [level = wanted](const engine::SceneOutline&) {
            return std::vector<std::string>{level == 1 ? "Gate B" : "Gate A"};
        };
        return plan;
    }
};

class PlannedLoaderTest : public LoaderManagerTest {
protected:
    PlannedLoaderTest() : _previous(game::LoaderManager::GetCopyPlanner()) {
        GatePlanner::wanted = 1;
        GatePlanner::asked = 0;
        game::LoaderManager::SetCopyPlanner(&GatePlanner::Plan);
    }
    ~PlannedLoaderTest() override { game::LoaderManager::SetCopyPlanner(_previous); }

private:
    game::LoaderManager::CopyPlanner _previous;
};

TEST_F(PlannedLoaderTest, TheGameSceneIsPreparedAsPlannedAndALevelChangedBeforeTheSwitchGetsACopyOfItsOwn) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the level changed after the load started" : "the level as planned");
        GatePlanner::wanted = 1;
        manager.LoadSceneNow("Loading");
        Step();  // starts the load, planned for level 1; a load started in a frame switches no earlier than the next
        EXPECT_GE(GatePlanner::asked, 1);
        if (changed) GatePlanner::wanted = 2;
        std::vector<float> fills;
        StepUntilGameScene(engine::Ref<engine::Image>(), fills);
        EXPECT_EQ(Find("Gate A") == nullptr, changed);
        EXPECT_EQ(Find("Gate B") == nullptr, !changed);
        EXPECT_NE(Find("Reloader"), nullptr) << "the rest is there";
    }
    Step();  // the game scene's first frame: its reloader starts the next copy
    EXPECT_EQ(manager.PendingLoads(), 1u) << "the abandoned copy is forgotten; only the reloader's next copy waits";
}

}  // namespace
