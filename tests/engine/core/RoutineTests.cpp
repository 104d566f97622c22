// Routines run by components inside a world: waits, stopping, and time scale.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using engine::Component;
using engine::Routine;
using engine::RoutineHandle;
using engine::WaitForEndOfFrame;
using engine::WaitForFrame;
using engine::WaitForRealSeconds;
using engine::WaitForSeconds;
using engine::World;

namespace {

// Shared by the Runner's routines and frame hooks, so one list shows how the two interleave. SetUp
// clears it for each test.
std::vector<std::string> g_events;

/// Starts routines on request and notes what they do.
class Runner : public Component {
    LONGSHOT_COMPONENT(Runner)
public:
    // Frames(2) writes "frame 0" and waits, writes "frame 1" and waits, then writes "frames done"
    // on the second resume. So n waits take n frames after the start.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            g_events.push_back("frame " + std::to_string(i));
            co_await WaitForFrame{};
        }
        g_events.push_back("frames done");
    }
    Routine Seconds(float s) {
        g_events.push_back("wait");
        co_await WaitForSeconds{s};
        g_events.push_back("scaled done");
    }
    Routine RealSeconds(float s) {
        co_await WaitForRealSeconds{s};
        g_events.push_back("real done");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        g_events.push_back("end of frame");
    }
    Routine Throws() {
        // The wait comes first so that the exception leaves a resumed step inside a frame, not the
        // StartRoutine call.
        co_await WaitForFrame{};
        throw std::runtime_error("routine broke");
    }

protected:
    void OnUpdate() override { g_events.push_back("update"); }
    void OnLateUpdate() override { g_events.push_back("late"); }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        // The scene is awakened before the Runner is added, so the component is live at once and
        // may start routines without a frame in between.
        world.AwakeScene(scene);
        runner = &scene.CreateObject("Runner").AddComponent<Runner>();
    }
    World world;
    engine::Scene& scene = world.CreateScene("Test");
    Runner* runner = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrameAfterUpdates) {
    runner->StartRoutine(runner->Frames(2));
    EXPECT_EQ(g_events, (std::vector<std::string>{"frame 0"}));
    world.Step(0.02f);
    world.Step(0.02f);
    // Resumed routines run between the update and late update passes: "frame 1" stands after
    // "update" and before "late" in the same frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"frame 0", "update", "frame 1", "late", "update", "frames done",
                                                  "late"}));
}

TEST_F(RoutineTest, EndOfFrameWaitResumesAfterLateUpdateOfTheSameFrame) {
    world.Step(0.02f);
    // Drops the lines of the first frame, so the comparison holds just the frame in which the wait
    // ends.
    g_events.clear();
    runner->StartRoutine(runner->EndOfFrame());
    world.Step(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"update", "late", "end of frame"}));
}

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZeroWhileRealWaitGoesOn) {
    runner->StartRoutine(runner->Seconds(0.5f));
    runner->StartRoutine(runner->RealSeconds(0.5f));
    world.GetClock().SetTimeScale(0.0f);
    // Ten frames of 0.1 s give 1 s of real time, past the 0.5 s real wait, and no scaled time at
    // all.
    world.StepFrames(10, 0.1f);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "real done"), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "scaled done"), 0);

    world.GetClock().SetTimeScale(1.0f);
    // Four frames bring the scaled time to 0.4 s, still short. The fifth reaches 0.5 s, and
    // reaching the span is enough to end the wait.
    world.StepFrames(4, 0.1f);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "scaled done"), 0);
    world.StepFrames(1, 0.1f);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "scaled done"), 1);
}

TEST_F(RoutineTest, StoppedByHandleNeverResumes) {
    RoutineHandle h = runner->StartRoutine(runner->Seconds(0.1f));
    EXPECT_TRUE(world.GetClock().Routines().IsRunning(h));
    runner->StopRoutine(h);
    EXPECT_FALSE(world.GetClock().Routines().IsRunning(h));
    // 0.5 s is well past the 0.1 s wait, so a routine that was still alive would have written its
    // line by now.
    world.StepFrames(5, 0.1f);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "scaled done"), 0);
    runner->StopRoutine(h);  // a second stop is harmless
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsItsRoutines) {
    runner->StartRoutine(runner->Seconds(0.1f));
    // Going off and straight on again, with no frame between, already ends the routine; it is
    // dropped, not paused.
    runner->Owner().SetActive(false);
    runner->Owner().SetActive(true);
    world.StepFrames(5, 0.1f);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "scaled done"), 0) << "deactivation ends routines";

    runner->StartRoutine(runner->Seconds(0.1f));
    world.Destroy(runner->Owner());
    world.StepFrames(5, 0.1f);
    EXPECT_EQ(world.GetClock().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineOnInactiveObjectIsRefused) {
    runner->Owner().SetActive(false);
    // Refusal is an exception, so a caller cannot mistake it for a routine that started.
    EXPECT_THROW(runner->StartRoutine(runner->Frames(1)), std::logic_error);
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
    engine::LogCapture log;
    runner->StartRoutine(runner->Throws());
    runner->StartRoutine(runner->Frames(3));
    // Frames(3) finishes on its third resume, so four frames leave one to spare. It was started
    // after the throwing routine and must not be disturbed by it.
    world.StepFrames(4, 0.02f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "routine broke"));
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "frames done"), 1);
    EXPECT_EQ(world.GetClock().Routines().RunningCount(), 0u);
}

/// A routine that stops itself through its owner's handle from inside its own body.
class SelfStopper : public Component {
    LONGSHOT_COMPONENT(SelfStopper)
public:
    RoutineHandle handle;
    int steps = 0;
    Routine Run() {
        for (;;) {
            ++steps;
            // The first pass runs inside StartRoutine, before the caller has stored the handle, so
            // the stop waits for the second pass. It does not cut the body short: control goes on
            // to the wait below and does not come back.
            if (steps == 2) StopRoutine(handle);
            co_await WaitForFrame{};
        }
    }
};

TEST_F(RoutineTest, RoutineMayStopItselfFromInside) {
    auto& s = scene.CreateObject("S").AddComponent<SelfStopper>();
    s.handle = s.StartRoutine(s.Run());
    world.StepFrames(5, 0.02f);
    // One pass at the start and one in the first frame. Had the stop failed, five frames would
    // have made it 6.
    EXPECT_EQ(s.steps, 2);
    EXPECT_EQ(world.GetClock().Routines().RunningCount(), 0u);
}

}  // namespace
