// One pause for every reason the game stands still: time and sound held by the first hold,
// the scale in force given back by the last release.
#include "game/ui/GamePause.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/time/Clock.h"

namespace {

using game::EPauseReason;
using game::GamePause;

class GamePauseTest : public ::testing::Test {
protected:
    float Scale() { return world.GetClock().TimeScale(); }
    bool SoundHeld() { return world.GetModule<engine::AudioSystem>().Paused(); }

    engine::World world;
    GamePause& pause = GamePause::Of(world);
};

TEST_F(GamePauseTest, TheFirstHoldStopsTimeAndSoundAndOnlyTheLastReleaseGivesBackTheScale) {
    world.GetClock().SetTimeScale(0.5f);
    EXPECT_FALSE(GamePause::IsPaused(world));
    pause.Hold(EPauseReason::Player);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_TRUE(SoundHeld());
    pause.Hold(EPauseReason::Hidden);
    pause.Hold(EPauseReason::Player);  // twice is one hold
    pause.Release(EPauseReason::Player);
    EXPECT_EQ(Scale(), 0.0f) << "the hidden page still holds it";
    EXPECT_TRUE(SoundHeld());
    EXPECT_TRUE(GamePause::IsHeld(world, EPauseReason::Hidden));
    EXPECT_FALSE(GamePause::IsHeld(world, EPauseReason::Player));
    pause.Release(EPauseReason::Hidden);
    EXPECT_EQ(Scale(), 0.5f) << "the scale in force at the first hold";
    EXPECT_FALSE(SoundHeld());
    EXPECT_FALSE(pause.Paused());
    pause.Release(EPauseReason::Portrait);  // not held: nothing
    EXPECT_EQ(Scale(), 0.5f);
}

TEST_F(GamePauseTest, ADefeatsStoppedClockStaysStoppedAndAScaleSetMeanwhileWins) {
    world.GetClock().SetTimeScale(0.0f);  // the defeat window
    pause.Hold(EPauseReason::Player);
    pause.Release(EPauseReason::Player);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(SoundHeld());

    world.GetClock().SetTimeScale(1.0f);
    pause.Hold(EPauseReason::Portrait);
    world.GetClock().SetTimeScale(1.0f);  // a level reload sets its own scale while held
    world.GetClock().SetTimeScale(0.25f);
    pause.Release(EPauseReason::Portrait);
    EXPECT_EQ(Scale(), 0.25f) << "the newer word is kept";
}

TEST_F(GamePauseTest, NoGameTimePassesWhileHeld) {
    world.StepFrames(10, 0.02f);
    const double before = world.GetClock().Time();
    pause.Hold(EPauseReason::Player);
    world.StepFrames(100, 0.02f);
    EXPECT_EQ(world.GetClock().Time(), before);
    pause.Release(EPauseReason::Player);
    world.StepFrames(10, 0.02f);
    EXPECT_NEAR(world.GetClock().Time(), before + 0.2, 1e-4);
}

}  // namespace
