/*
 * Checks the operators that sit between a source and its subscriber: skipping, filtering, delaying
 * and one-shot timers. An operator chain is a description that can be subscribed to repeatedly,
 * with counters and times starting afresh at each subscription. The timed tests share a fixture
 * whose clock is advanced in fixed steps, so delays elapse in simulated and not real time.
 * Disposal has to reach through a chain, detaching it from the source and cancelling timers
 * already scheduled.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/reactive/Observable.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/time/Clock.h"

using engine::Observable;
using engine::ObservableValue;
using engine::Signal;
using engine::Subscription;
using engine::SubscriptionBag;
using engine::Unit;

namespace {

// Drives a clock the way the frame loop does: 0.1 s frames, timers after the frame began.
class ClockedTest : public ::testing::Test {
protected:
    // Time moves in BeginFrame and due timers run in Tick, so a callback fires in the first frame
    // whose time reaches its deadline. A delay of 0.25 s therefore ends on the third frame, at 0.3
    // s.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.BeginFrame(0.1f);
            clock.Timers().Tick();
        }
    }

    // Delay and Timer are not handed a clock, yet their timers land in this one. GoogleTest builds
    // a new fixture for each test, so pending timers and the time scale do not carry over.
    engine::Clock clock;
};

}  // namespace

TEST(Skip, DropsTheFirstValuesOfEachSubscription) {
    struct Case {
        std::size_t count;
        std::vector<int> expected;
    };
    // A count beyond the number of values raised is allowed and simply delivers nothing, as with 5
    // against three values.
    const Case cases[] = {{0, {1, 2, 3}}, {1, {2, 3}}, {3, {}}, {5, {}}};
    for (const Case& c : cases) {
        Signal<int> signal;
        std::vector<int> seen;
        Subscription sub = signal.Skip(c.count).Subscribe([&](int v) { seen.push_back(v); });
        for (int v : {1, 2, 3}) signal.Raise(v);
        EXPECT_EQ(seen, c.expected) << "Skip(" << c.count << ")";
    }
}

TEST(Skip, CountsSeparatelyForEverySubscription) {
    Signal<int> signal;
    const Observable<int> skipped = signal.Skip(1);
    std::vector<int> early;
    std::vector<int> late;
    Subscription a = skipped.Subscribe([&](int v) { early.push_back(v); });
    signal.Raise(1);
    signal.Raise(2);
    // This subscription begins its own count at value 3, which it drops, although the first one
    // used up its skip long before.
    Subscription b = skipped.Subscribe([&](int v) { late.push_back(v); });
    signal.Raise(3);
    signal.Raise(4);

    EXPECT_EQ(early, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(late, (std::vector<int>{4}));
}

TEST(Skip, OnAnObservableValueDropsTheValueCurrentAtSubscription) {
    // An observable value delivers its current value on subscription, so Skip(1) uses up the 3 and
    // leaves only real changes.
    ObservableValue<int> enemies(3);
    std::vector<int> seen;
    Subscription sub = enemies.Skip(1).Subscribe([&](int v) { seen.push_back(v); });
    enemies.SetValue(2);
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST(Where, PassesOnlyMatchingValuesAndChainsWithSkip) {
    Signal<int> signal;
    std::vector<int> even;
    std::vector<int> evenAfterFirst;
    Subscription a = signal.Where([](int v) { return v % 2 == 0; }).Subscribe([&](int v) { even.push_back(v); });
    // The order of the operators matters. Here 1 and 2 are dropped first and the filter then
    // passes 4 and 6; filtering before skipping two would drop 2 and 4 and leave just 6.
    Subscription b = signal.Skip(2).Where([](int v) { return v % 2 == 0; }).Subscribe([&](int v) {
        evenAfterFirst.push_back(v);
    });
    for (int v = 1; v <= 6; ++v) signal.Raise(v);

    EXPECT_EQ(even, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(evenAfterFirst, (std::vector<int>{4, 6}));
}

TEST_F(ClockedTest, DelayDeliversAfterThatMuchScaledTime) {
    Signal<int> signal;
    std::vector<int> seen;
    Subscription sub = signal.Delay(0.25f).Subscribe([&](int v) { seen.push_back(v); });

    signal.Raise(7);
    EXPECT_TRUE(seen.empty());  // never inside Raise
    Frames(2);                  // 0.2 s
    EXPECT_TRUE(seen.empty());
    Frames(1);  // 0.3 s
    EXPECT_EQ(seen, (std::vector<int>{7}));
    // A further second of frames shows that a delayed value is delivered once and not repeated.
    Frames(10);
    EXPECT_EQ(seen, (std::vector<int>{7}));
}

TEST_F(ClockedTest, DelayStandsStillWhileTheTimeScaleIsZero) {
    Signal<int> signal;
    std::vector<int> seen;
    Subscription sub = signal.Delay(0.25f).Subscribe([&](int v) { seen.push_back(v); });

    signal.Raise(1);
    Frames(1);
    clock.SetTimeScale(0.0f);
    // Fifty frames would be 5 s at normal speed, but at scale zero they add nothing to the 0.1 s
    // already counted.
    Frames(50);
    EXPECT_TRUE(seen.empty());
    clock.SetTimeScale(1.0f);
    Frames(1);  // 0.2 s of scaled time so far
    EXPECT_TRUE(seen.empty());
    Frames(1);
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST_F(ClockedTest, DelayKeepsSeveralValuesInFlightInOrder) {
    Signal<int> signal;
    std::vector<int> seen;
    Subscription sub = signal.Delay(0.25f).Subscribe([&](int v) { seen.push_back(v); });

    signal.Raise(1);
    Frames(1);
    signal.Raise(2);
    signal.Raise(3);  // same moment as 2
    // The clock is now at 0.3 s: the 1 was due at 0.25 s, while 2 and 3, raised at 0.1 s, are due
    // at 0.35 s and wait for the next frame. Values with the same deadline keep the order in which
    // they were raised.
    Frames(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    Frames(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(ClockedTest, DisposingADelayCancelsWhatIsStillInFlight) {
    Signal<int> signal;
    std::vector<int> seen;
    Subscription sub = signal.Delay(0.25f).Subscribe([&](int v) { seen.push_back(v); });
    signal.Raise(1);
    signal.Raise(2);
    // Each value in flight has a timer of its own, so two raises leave two pending.
    ASSERT_EQ(clock.Timers().PendingCount(), 2u);

    sub.Dispose();

    EXPECT_EQ(clock.Timers().PendingCount(), 0u);
    EXPECT_EQ(signal.SubscriberCount(), 0u);
    signal.Raise(3);
    Frames(10);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ClockedTest, DelayedSubscriberMayEndItsOwnSubscription) {
    Signal<int> signal;
    std::vector<int> seen;
    SubscriptionBag bag;
    signal.Delay(0.25f)
        .Subscribe([&, marker = std::make_shared<int>(5)](int v) {
            bag.Clear();
            seen.push_back(v * *marker);  // its captures are still alive after the clear
        })
        .AddTo(bag);
    signal.Raise(1);
    Frames(1);
    signal.Raise(2);

    // The 1 is due at 0.25 s and the 2 at 0.35 s, so the clear at 0.3 s falls between them and
    // there is still a value to cancel.
    Frames(20);

    EXPECT_EQ(seen, (std::vector<int>{5}));  // 2 was cancelled by the clear
    EXPECT_EQ(clock.Timers().PendingCount(), 0u);
}

TEST_F(ClockedTest, TimerFiresOnceAfterItsTimeCountedFromEachSubscription) {
    // Creating the timer starts nothing; the 0.25 s run from each Subscribe call, so the same
    // object serves both subscriptions.
    const Observable<Unit> timer = Observable<>::Timer(0.25f);
    int first = 0;
    int second = 0;
    Subscription a = timer.Subscribe([&](Unit) { ++first; });
    Frames(1);
    Subscription b = timer.Subscribe([&] { ++second; });

    Frames(2);  // 0.3 s after a, 0.2 s after b
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // Long enough for a repeating timer to show itself, so the counts of one prove that it is a
    // one-shot.
    Frames(20);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(ClockedTest, TimerWaitsAtTimeScaleZeroAndNeverFiresOnceDisposed) {
    int fired = 0;
    int cancelled = 0;
    Subscription live = Observable<>::Timer(0.25f).Subscribe([&] { ++fired; });
    Subscription dead = Observable<>::Timer(0.25f).Subscribe([&] { ++cancelled; });
    // Disposed before any time passes, so what is tested is the cancelling of a scheduled timer,
    // not the ending of one that has fired.
    dead.Dispose();

    clock.SetTimeScale(0.0f);
    Frames(20);
    EXPECT_EQ(fired, 0);
    clock.SetTimeScale(1.0f);
    Frames(3);

    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(ClockedTest, TimerMayClearTheBagThatHoldsIt) {
    SubscriptionBag timerBag;
    int zoomOuts = 0;
    Observable<>::Timer(0.25f)
        .Subscribe([&, weight = std::make_shared<int>(1)] {
            timerBag.Clear();
            zoomOuts += *weight;
        })
        .AddTo(timerBag);

    Frames(5);

    EXPECT_EQ(zoomOuts, 1);
    EXPECT_EQ(timerBag.Count(), 0u);
}

TEST_F(ClockedTest, VictoryPipelineWaitsForTheLastEnemyAndSkipsReloads) {
    ObservableValue<int> enemyCount(0);
    bool reloading = false;
    int victories = 0;
    SubscriptionBag pipeline;
    // The filter stands before the delay, so `reloading` is checked at the moment the count
    // changes and not two seconds later when the victory is due.
    enemyCount.Skip(1)
        .Where([&](int v) { return v == 0 && !reloading; })
        .Delay(2.0f)
        .Subscribe([&](int) { ++victories; })
        .AddTo(pipeline);

    // These 3 s outlast the 2 s delay, so an initial 0 that slipped past Skip would have shown up
    // as a win.
    Frames(30);
    EXPECT_EQ(victories, 0);  // the 0 at start-up is not a win

    enemyCount.SetValue(2);
    enemyCount.SetValue(1);
    enemyCount.SetValue(0);
    // Nineteen frames come to 1.9 s, just short of the delay. The two that follow reach 2.1 s,
    // which clears the deadline despite rounding in the summed steps.
    Frames(19);
    EXPECT_EQ(victories, 0);
    Frames(2);
    EXPECT_EQ(victories, 1);

    enemyCount.SetValue(3);
    reloading = true;
    // A zero rejected by the filter is dropped for good, not held back until the reload ends.
    enemyCount.SetValue(0);
    Frames(30);
    EXPECT_EQ(victories, 1);
}

TEST(Observable, EmptyObservableAndVanishedSourcesDeliverNothing) {
    int calls = 0;
    Subscription empty = Observable<int>().Subscribe([&](int) { ++calls; });

    auto value = std::make_unique<ObservableValue<int>>(4);
    // Skip(0) would pass the current value on during Subscribe, so with a living source the call
    // count would not stay at zero. The observable does not keep its source alive, and subscribing
    // after the source is gone gives an inactive handle.
    const Observable<int> source = value->Skip(0);
    value.reset();
    Subscription late = source.Subscribe([&](int) { ++calls; });

    EXPECT_FALSE(empty.IsActive());
    EXPECT_FALSE(late.IsActive());
    EXPECT_EQ(calls, 0);
}
