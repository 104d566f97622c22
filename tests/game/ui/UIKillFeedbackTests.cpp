/*
 * Drives the kill feedback through the HUD's kill counter: a test raises the count, steps frames
 * and reads the marker's alpha, text and active state. Nothing calls the feedback directly; it
 * notices the changed count during a frame, so a step has to follow each Kill before anything can
 * be checked.
 */
#include "game/ui/UIKillFeedback.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/ui/UIGamePlay.h"

namespace {

// A HUD with the kill feedback beside it: a marker group holding the line of text.
class UIKillFeedbackTest : public ::testing::Test {
protected:
    UIKillFeedbackTest() {
        hud = &scene.CreateObject("Hud").AddComponent<game::UIGamePlay>();
        engine::SceneObject& root = scene.CreateObject("KillFeedback");
        feedback = &root.AddComponent<game::UIKillFeedback>();
        engine::SceneObject& markerObject = root.CreateChild("Marker");
        marker = &markerObject.AddComponent<engine::CanvasGroup>();
        label = &markerObject.CreateChild("Label").AddComponent<engine::Text>();
        feedback->marker = marker;
        feedback->label = label;
        // With one second of showing, a frame of 0.25 s takes exactly 0.25 off the alpha.
        feedback->showSeconds = 1.0f;
        world.AwakeScene(scene);
        // One frame passes with the count at 0, so the tests start from a feedback that has
        // already run without a kill.
        world.StepFrames(1, 0.1f);
    }
    void Kill(int count = 1) { hud->killedEnemiesOnLevel += count; }
    bool Shown() const { return marker->Owner().ActiveSelf(); }

    engine::World world;
    // Initialised from world, so it must stay declared below it.
    engine::Scene& scene = world.CreateScene("Level");
    game::UIGamePlay* hud = nullptr;
    game::UIKillFeedback* feedback = nullptr;
    engine::CanvasGroup* marker = nullptr;
    engine::Text* label = nullptr;
};

TEST_F(UIKillFeedbackTest, AKillShowsTheMarkerWhichFadesOutOverItsTime) {
    EXPECT_FALSE(Shown()) << "nothing to show at the start";
    Kill();
    world.StepFrames(1, 0.25f);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(label->GetText(), "ENEMY DOWN");
    // The frame that notices the kill already counts towards the fade: 1 - 0.25 = 0.75. Two more
    // leave 0.25, and the fourth reaches 0 and hides the marker.
    EXPECT_NEAR(marker->Alpha(), 0.75f, 1e-5f);
    world.StepFrames(2, 0.25f);
    EXPECT_NEAR(marker->Alpha(), 0.25f, 1e-5f);
    world.StepFrames(1, 0.25f);
    EXPECT_FALSE(Shown());
}

TEST_F(UIKillFeedbackTest, KillsWhileTheMarkerShowsMakeAStreakAndALaterOneStartsOver) {
    Kill();
    world.StepFrames(1, 0.25f);
    Kill(2);  // an explosion takes two at once
    world.StepFrames(1, 0.25f);
    // The streak adds up kills, not frames with kills: 1 + 2 gives x3.
    EXPECT_EQ(label->GetText(), "ENEMY DOWN x3");
    EXPECT_NEAR(marker->Alpha(), 0.75f, 1e-5f) << "shown at full strength again";
    // Two seconds, well past the marker's one, so the next kill begins a new streak.
    world.StepFrames(8, 0.25f);
    ASSERT_FALSE(Shown());
    Kill();
    world.StepFrames(1, 0.25f);
    EXPECT_EQ(label->GetText(), "ENEMY DOWN");
}

TEST_F(UIKillFeedbackTest, TheMarkerStandsStillWhileTimeIsStopped) {
    Kill();
    world.StepFrames(1, 0.25f);
    world.GetClock().SetTimeScale(0.0f);
    // Five seconds of frames at scale 0 must leave the alpha where the first frame put it.
    world.StepFrames(20, 0.25f);
    EXPECT_TRUE(Shown());
    EXPECT_NEAR(marker->Alpha(), 0.75f, 1e-5f);
}

}  // namespace
