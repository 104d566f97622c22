#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

using engine::Clock;
using engine::TimeKind;

namespace {

void Frame(Clock& clock, float dt) {
    clock.BeginFrame(dt);
    clock.Timers().Tick();
}

TEST(Clock, ScaledTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
    Clock clock;
    clock.BeginFrame(0.5f);
    clock.SetTimeScale(0.5f);
    clock.BeginFrame(1.0f);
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
    clock.Timers().Schedule(0.0f, [&] { clock.Timers().Schedule(0.0f, [&] { ++inner; }); });
    Frame(clock, 0.02f);
    EXPECT_EQ(inner, 0);
    Frame(clock, 0.02f);
    EXPECT_EQ(inner, 1);
}

}  // namespace
