/*
 * Drives a Clock by hand with made-up frame lengths, so timers and routines run at known times
 * without any sleeping. A frame is BeginFrame, which moves the clock on, followed by
 * Timers().Tick() or Routines().ResumeTimed(), which run what has come due. The earlier tests
 * settle the rules for order, time scale, cancelling, lifetime and exceptions. The last ones run
 * warm-up rounds, then count allocations while the same load repeats.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

using engine::Clock;
using engine::TimeKind;

namespace {

// Time has to move before the tick, or timers would be judged against the previous frame's time.
void Frame(Clock& clock, float dt) {
    clock.BeginFrame(dt);
    clock.Timers().Tick();
}

TEST(Clock, ScaledTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
    Clock clock;
    clock.BeginFrame(0.5f);
    clock.SetTimeScale(0.5f);
    clock.BeginFrame(1.0f);
    // Real time is 0.5 + 1.0 = 1.5; scaled time is 0.5 at scale 1 plus 1.0 * 0.5, which gives 1.0.
    EXPECT_DOUBLE_EQ(clock.RealTime(), 1.5);
    EXPECT_DOUBLE_EQ(clock.Time(), 1.0);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 1.0f);
    EXPECT_EQ(clock.FrameCount(), 2);
    clock.SetTimeScale(-3.0f);
    EXPECT_FLOAT_EQ(clock.TimeScale(), 0.0f) << "a negative scale is taken as a stop";
}

TEST(TimerQueue, FiresOnceWhenDueInDueOrder) {
    Clock clock;
    std::vector<int> fired;
    // The latest one is scheduled first, so plain scheduling order would give 3, 1, 2. The two at
    // 0.1 tie and must keep the order they were scheduled in.
    clock.Timers().Schedule(0.3f, [&] { fired.push_back(3); });
    clock.Timers().Schedule(0.1f, [&] { fired.push_back(1); });
    clock.Timers().Schedule(0.1f, [&] { fired.push_back(2); });
    Frame(clock, 0.05f);
    EXPECT_TRUE(fired.empty());
    Frame(clock, 0.5f);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    Frame(clock, 0.5f);
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(clock.Timers().PendingCount(), 0u);
}

TEST(TimerQueue, ScaledTimerStandsStillAtTimeScaleZeroRealOneDoesNot) {
    Clock clock;
    int scaled = 0, real = 0;
    clock.Timers().Schedule(0.2f, [&] { ++scaled; });
    clock.Timers().Schedule(0.2f, [&] { ++real; }, TimeKind::Real);
    clock.SetTimeScale(0.0f);
    // One second of real time passes, five times the delay, while scaled time stays at 0.
    for (int i = 0; i < 10; ++i) Frame(clock, 0.1f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    clock.SetTimeScale(1.0f);
    Frame(clock, 0.25f);
    EXPECT_EQ(scaled, 1);
}

TEST(TimerQueue, CancelledTimerNeverRunsEvenFromAnEarlierCallback) {
    Clock clock;
    int late = 0;
    engine::TimerHandle second;
    // Captures the handle by reference because it is filled in only by the next statement. Both
    // timers come due in the same tick, so the cancel must reach a timer that is already due.
    clock.Timers().Schedule(0.1f, [&] { second.Cancel(); });
    second = clock.Timers().Schedule(0.1f, [&] { ++late; });
    EXPECT_TRUE(second.IsPending());
    Frame(clock, 0.2f);
    EXPECT_EQ(late, 0);
    EXPECT_FALSE(second.IsPending());
}

TEST(TimerQueue, HandleOutlivingItsQueueIsInert) {
    engine::TimerHandle h;
    {
        Clock clock;
        h = clock.Timers().Schedule(1.0f, [] {});
    }
    EXPECT_FALSE(h.IsPending());
    h.Cancel();
}

TEST(TimerQueue, ThrowingCallbackIsLoggedAndOthersRun) {
    Clock clock;
    engine::LogCapture log;
    int ran = 0;
    clock.Timers().Schedule(0.0f, [] { throw std::runtime_error("bad timer"); });
    clock.Timers().Schedule(0.0f, [&] { ++ran; });
    Frame(clock, 0.02f);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad timer"));
}

TEST(TimerQueue, TimerScheduledFromACallbackWaitsForTheNextTick) {
    Clock clock;
    int inner = 0;
    // Both delays are zero, so the inner timer is due at once; running it in the same tick would
    // let a timer that keeps rescheduling itself stop Tick from ever returning.
    clock.Timers().Schedule(0.0f, [&] { clock.Timers().Schedule(0.0f, [&] { ++inner; }); });
    Frame(clock, 0.02f);
    EXPECT_EQ(inner, 0);
    Frame(clock, 0.02f);
    EXPECT_EQ(inner, 1);
}

}  // namespace

// Timers and routines made again and again, as every shot and reload makes them, reuse the
// storage that earlier ones had: a steady load allocates nothing.
#include "support/AllocationCounter.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineScheduler.h"

namespace {

TEST(TimerQueue, ASteadyStreamOfTimersAllocatesNothingOnceWarm) {
    Clock clock;
    int fired = 0;
    auto anchor = std::make_shared<int>(1);
    // Captures a timer really carries: a pointer and a shared owner, past std::function's
    // own small buffer.
    auto schedule = [&] {
        clock.Timers().Schedule(0.25f, [&fired, anchor] { fired += *anchor; });
        clock.Timers().Schedule(0.1f, [&fired, anchor] { fired += *anchor; }, TimeKind::Real);
    };
    for (int i = 0; i < 3; ++i) {
        schedule();
        // The 0.4 seconds of a round outlast both delays, so no timer carries over. Warm-up fires
        // 3 * 2 = 6 timers and the counted rounds 20 * 2 = 40 more, hence 46 at the end.
        for (int f = 0; f < 4; ++f) Frame(clock, 0.1f);
    }
    ASSERT_EQ(fired, 6);
    testsupport::AllocationCounter allocations;
    for (int i = 0; i < 20; ++i) {
        schedule();
        for (int f = 0; f < 4; ++f) Frame(clock, 0.1f);
    }
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(fired, 46);
    EXPECT_EQ(clock.Timers().PendingCount(), 0u);
    EXPECT_EQ(anchor.use_count(), 1) << "a fired timer's captures are gone with it";
}

// Adds each i to one of eight slots that live across co_await and so are kept in the coroutine
// frame. With 9 frames, i = 8 wraps onto slot 0 and the sum is 36 = 9 * 8 / 2. A frame overwritten
// by another routine would spoil the sum and leave done uncounted. The int behind done must
// outlive the routine.
engine::Routine CountFrames(int frames, int* done) {
    std::array<int, 8> locals{};  // a frame of some size, its contents checked at the end
    for (int i = 0; i < frames; ++i) {
        locals[static_cast<std::size_t>(i) % locals.size()] += i;
        co_await engine::WaitForFrame{};
    }
    int sum = 0;
    for (int v : locals) sum += v;
    if (sum == frames * (frames - 1) / 2) ++*done;
}

engine::Routine WaitSeconds(float seconds, int* done) {
    co_await engine::WaitForSeconds{seconds};
    ++*done;
}

void RoutineFrame(Clock& clock) {
    clock.BeginFrame(0.1f);
    clock.Routines().ResumeTimed();
}

TEST(RoutineScheduler, RoutinesStartedAgainReuseFreedFramesAndKeepTheirOwnState) {
    Clock clock;
    int done = 0;
    auto round = [&] {
        clock.Routines().Start(CountFrames(5, &done));
        clock.Routines().Start(CountFrames(9, &done));  // two alive at once, each its own frame
        clock.Routines().Start(WaitSeconds(0.3f, &done));
        // Twelve frames cover the longest routine, which waits nine times, and their 1.2 seconds
        // cover the 0.3 second wait.
        for (int f = 0; f < 12; ++f) RoutineFrame(clock);
    };
    round();
    ASSERT_EQ(done, 3);
    ASSERT_EQ(clock.Routines().RunningCount(), 0u);
    testsupport::AllocationCounter allocations;
    for (int i = 0; i < 10; ++i) round();
    EXPECT_EQ(allocations.Count(), 0u);
    // Three from the warm-up round plus 10 * 3.
    EXPECT_EQ(done, 33) << "every reused frame ran its routine to the right end";
}

}  // namespace
