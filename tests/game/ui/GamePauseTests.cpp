// One pause for every reason the game stands still: time and sound held by the first hold,
// the scale in force given back by the last release.
#include "game/ui/GamePause.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioMixer.h"
#include "engine/core/World.h"
#include "engine/time/Clock.h"

namespace {

using game::EPauseReason;
using game::GamePause;

// Each test drives one world's pause by Hold and Release, then reads the outcome from the clock's
// time scale and the audio system. Sound has two separate states here, Held and Paused, so the
// helpers keep them apart and the recording mixer shows whether each one was passed on.
class GamePauseTest : public ::testing::Test {
protected:
    float Scale() { return world.GetClock().TimeScale(); }
    bool SoundOff() { return world.GetModule<engine::AudioSystem>().Paused(); }
    bool SoundsWaiting() { return world.GetModule<engine::AudioSystem>().Held(); }

    GamePauseTest() { world.GetModule<engine::AudioSystem>().SetMixer(mixer); }

    engine::World world;
    std::shared_ptr<engine::RecordingAudioMixer> mixer = std::make_shared<engine::RecordingAudioMixer>();
    // Bound from the world, so it must stay declared after it: members are built in declaration
    // order.
    GamePause& pause = GamePause::Of(world);
};

TEST_F(GamePauseTest, TheFirstHoldStopsTimeAndSoundAndOnlyTheLastReleaseGivesBackTheScale) {
    // Neither 0 nor 1, so a release that put back a fixed full speed would fail.
    world.GetClock().SetTimeScale(0.5f);
    EXPECT_FALSE(GamePause::IsPaused(world));
    pause.Hold(EPauseReason::Player);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_TRUE(SoundsWaiting()) << "the playing sounds wait";
    EXPECT_FALSE(SoundOff()) << "the pause window's buttons are heard";
    EXPECT_TRUE(mixer->Held());
    // The scale is already 0 here. Were it saved again at this second hold, the last release would
    // give back 0 instead of 0.5.
    pause.Hold(EPauseReason::Hidden);
    EXPECT_TRUE(SoundOff()) << "unseen, nothing is heard";
    EXPECT_TRUE(mixer->Paused());
    pause.Hold(EPauseReason::Player);  // twice is one hold
    pause.Release(EPauseReason::Player);
    EXPECT_EQ(Scale(), 0.0f) << "the hidden page still holds it";
    EXPECT_TRUE(SoundOff());
    // With Player released and Hidden left, Held drops while Paused stays: which sound state
    // applies follows from the reasons still held.
    EXPECT_FALSE(SoundsWaiting());
    EXPECT_TRUE(GamePause::IsHeld(world, EPauseReason::Hidden));
    EXPECT_FALSE(GamePause::IsHeld(world, EPauseReason::Player));
    pause.Release(EPauseReason::Hidden);
    EXPECT_EQ(Scale(), 0.5f) << "the scale in force at the first hold";
    EXPECT_FALSE(SoundOff());
    EXPECT_FALSE(mixer->Paused());
    EXPECT_FALSE(mixer->Held());
    EXPECT_FALSE(pause.Paused());
    pause.Release(EPauseReason::Portrait);  // not held: nothing
    EXPECT_EQ(Scale(), 0.5f);
}

TEST_F(GamePauseTest, ADefeatsStoppedClockStaysStoppedAndAScaleSetMeanwhileWins) {
    world.GetClock().SetTimeScale(0.0f);  // the defeat window
    pause.Hold(EPauseReason::Player);
    pause.Release(EPauseReason::Player);
    // The hold saved 0, so giving that back leaves the clock stopped, while the sounds are let go
    // all the same.
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(SoundsWaiting());

    world.GetClock().SetTimeScale(1.0f);
    // This hold saves 1 and sets 0. The scale is 0.25 by the time of the release, so putting the
    // saved 1 back would overwrite it.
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
    // Exact comparison works because a frame scaled by 0 adds nothing, though 100 frames of 0.02 s
    // would otherwise add 2 s.
    EXPECT_EQ(world.GetClock().Time(), before);
    pause.Release(EPauseReason::Player);
    world.StepFrames(10, 0.02f);
    EXPECT_NEAR(world.GetClock().Time(), before + 0.2, 1e-4);
}

}  // namespace
