/*
 * Checks an event source that calls its subscribers synchronously, in the order they subscribed,
 * and whose subscriptions last as long as their handles. The difficult part is change during
 * delivery: callbacks here subscribe, dispose, raise again, throw or destroy the signal while its
 * list is being walked. A parameterised test runs these actions through one fixture and compares
 * letter logs for two successive raises. Other tests hold a weak pointer to something a callback
 * captured, to see exactly when that callback is released.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriptionBag.h"

using engine::Signal;
using engine::Subscription;
using engine::SubscriptionBag;
using engine::Unit;

TEST(Signal, DeliversPayloadToEverySubscriberInSubscriptionOrder) {
    Signal<std::pair<int, std::string>> signal;
    std::vector<std::string> log;
    // The two callbacks take the payload by const reference and by value, and both forms are
    // accepted for the same signal.
    Subscription first = signal.Subscribe([&](const std::pair<int, std::string>& p) { log.push_back("1:" + p.second); });
    Subscription second = signal.Subscribe([&](std::pair<int, std::string> p) { log.push_back("2:" + std::to_string(p.first)); });

    signal.Raise({7, "seven"});

    EXPECT_EQ(log, (std::vector<std::string>{"1:seven", "2:7"}));
    EXPECT_EQ(signal.SubscriberCount(), 2u);
}

TEST(Signal, PayloadlessSubscribersTakeNothingOrUnit) {
    Signal<> shot;
    int bare = 0;
    int withUnit = 0;
    Subscription a = shot.Subscribe([&] { ++bare; });
    Subscription b = shot.Subscribe([&](Unit) { ++withUnit; });
    // Subscribing through the observable view joins the same signal, so two raises reach two bare
    // callbacks and give 4.
    Subscription c = shot.AsObservable().Subscribe([&] { ++bare; });

    shot.Raise();
    shot.Raise();

    EXPECT_EQ(bare, 4);
    EXPECT_EQ(withUnit, 2);
}

TEST(Signal, SubscriptionEndsOnDisposeOrDestructionButNotOnMove) {
    Signal<int> signal;
    std::vector<int> seen;
    Subscription kept = signal.Subscribe([&](int v) { seen.push_back(v); });
    {
        Subscription scoped = signal.Subscribe([&](int v) { seen.push_back(-v); });
        signal.Raise(1);
    }  // `scoped` ends here
    // The move hands the subscription over, so the emptied `kept` no longer controls it and
    // `moved` must be the one disposed.
    Subscription moved = std::move(kept);
    signal.Raise(2);
    moved.Dispose();
    moved.Dispose();  // idempotent
    signal.Raise(3);

    // The first raise reaches both subscribers, giving 1 and -1; the second finds the scoped one
    // gone and gives 2; the third comes after the disposal and adds nothing.
    EXPECT_EQ(seen, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(signal.SubscriberCount(), 0u);
    EXPECT_FALSE(moved.IsActive());
}

TEST(Signal, MoveAssigningASubscriptionEndsTheOneItHeld) {
    Signal<int> signal;
    int oldCalls = 0;
    int newCalls = 0;
    Subscription handle = signal.Subscribe([&](int) { ++oldCalls; });
    // The new subscription is made before the old one is released, so both exist for a moment; the
    // assignment then brings the count back to one.
    handle = signal.Subscribe([&](int) { ++newCalls; });

    signal.Raise(1);

    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 1);
    EXPECT_EQ(signal.SubscriberCount(), 1u);
}

// Three subscribers A, B, C record their names; during the first delivery B does something
// to the signal or to the subscriptions. Each case checks who is called by that delivery and
// by the next one. Under AddressSanitizer this also proves that no callback is destroyed
// while it runs (B keeps using its captures after its action).
struct DuringDeliveryFixture;

struct DuringDeliveryCase {
    const char* name;
    // Run by B during the first delivery, with the whole fixture open to it, including the signal
    // that is delivering.
    std::function<void(DuringDeliveryFixture&)> action;
    std::string firstRaise;
    std::string secondRaise;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const DuringDeliveryCase& c, std::ostream* os) { *os << c.name; }

// The signal is held by pointer so that an action can destroy it in the middle of a delivery. The
// handles live beside it, not inside it, and so can outlast it.
struct DuringDeliveryFixture {
    std::unique_ptr<Signal<int>> signal = std::make_unique<Signal<int>>();
    std::array<Subscription, 3> subs;
    Subscription late;
    SubscriptionBag bag;
    std::string log;
};

class SignalDuringDelivery : public ::testing::TestWithParam<DuringDeliveryCase> {};

TEST_P(SignalDuringDelivery, ChangesApplyFromTheRightMoment) {
    DuringDeliveryFixture f;
    // Limits the action to B's first call. Without it, raising again from inside B would recurse
    // without end, and the second raise would repeat the action instead of showing its effect.
    bool acted = false;
    const auto& action = GetParam().action;
    f.subs[0] = f.signal->Subscribe([&](int) { f.log += 'A'; });
    // The marker is a captured object with a destructor, so using it after the action would expose
    // a callback destroyed too early.
    f.subs[1] = f.signal->Subscribe([&, marker = std::string("B")](int) {
        f.log += marker;
        if (acted) return;
        acted = true;
        action(f);
        f.log += marker == "B" ? "" : "?";  // touches the captures after the action
    });
    f.subs[2] = f.signal->Subscribe([&](int) { f.log += 'C'; });

    f.signal->Raise(1);
    EXPECT_EQ(f.log, GetParam().firstRaise);

    f.log.clear();
    // The signal is null after the case that destroys it; the log then stays empty, which is what
    // that case expects.
    if (f.signal) f.signal->Raise(2);
    EXPECT_EQ(f.log, GetParam().secondRaise);
}

// A disposal takes effect at once for subscribers not yet reached, while a newcomer waits for the
// next raise. In the nested case the outer raise calls A and B, the inner one runs A, B and C in
// full, and then the outer one resumes with C, giving "ABABCC".
INSTANTIATE_TEST_SUITE_P(
    Cases, SignalDuringDelivery,
    ::testing::Values(
        DuringDeliveryCase{"SubscribeNewcomer",
                           [](DuringDeliveryFixture& f) { f.late = f.signal->Subscribe([&f](int) { f.log += 'D'; }); },
                           "ABC", "ABCD"},
        DuringDeliveryCase{"DisposeSelf", [](DuringDeliveryFixture& f) { f.subs[1].Dispose(); }, "ABC", "AC"},
        DuringDeliveryCase{"DisposeLaterOne", [](DuringDeliveryFixture& f) { f.subs[2].Dispose(); }, "AB", "AB"},
        DuringDeliveryCase{"DisposeEarlierOne", [](DuringDeliveryFixture& f) { f.subs[0].Dispose(); }, "ABC", "BC"},
        DuringDeliveryCase{"ClearBagHoldingAll",
                           [](DuringDeliveryFixture& f) {
                               // With all three subscriptions in one bag, a single Clear ends A,
                               // which has already run, B, which is running, and C, which is still
                               // to come.
                               for (Subscription& s : f.subs) s.AddTo(f.bag);
                               f.bag.Clear();
                           },
                           "AB", ""},
        DuringDeliveryCase{"DisposeSelfAndSubscribeAgain",
                           [](DuringDeliveryFixture& f) {
                               // Subscribing again does not reclaim the old place: the new
                               // callback joins at the end, so the next raise gives "ACb".
                               f.subs[1].Dispose();
                               f.subs[1] = f.signal->Subscribe([&f](int) { f.log += 'b'; });
                           },
                           "ABC", "ACb"},
        DuringDeliveryCase{"RaiseAgainInside", [](DuringDeliveryFixture& f) { f.signal->Raise(9); }, "ABABCC", "ABC"},
        DuringDeliveryCase{"DestroyTheSignal", [](DuringDeliveryFixture& f) { f.signal.reset(); }, "AB", ""}),
    [](const ::testing::TestParamInfo<DuringDeliveryCase>& param) { return std::string(param.param.name); });

TEST(Signal, SubscriberExceptionReachesTheRaiserAndTheSignalKeepsWorking) {
    Signal<int> signal;
    std::string log;
    Subscription a = signal.Subscribe([&](int) { log += 'A'; });
    // B stands between A and C, so the log shows both that earlier subscribers ran and that later
    // ones were cut off.
    Subscription b = signal.Subscribe([&](int v) {
        log += 'B';
        if (v == 1) throw std::runtime_error("refused");
    });
    Subscription c = signal.Subscribe([&](int) { log += 'C'; });

    EXPECT_THROW(signal.Raise(1), std::runtime_error);
    EXPECT_EQ(log, "AB");  // the rest of that delivery is abandoned with the exception

    log.clear();
    signal.Raise(2);
    EXPECT_EQ(log, "ABC");  // nobody was lost

    // Nothing is left "delivering": a disposal now releases the callback at once.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    // Once the local token is reset, this callback holds the last strong reference, so the weak
    // pointer expires exactly when the signal drops the callback.
    Subscription d = signal.Subscribe([token](int) {});
    token.reset();
    d.Dispose();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(signal.SubscriberCount(), 3u);
}

TEST(Signal, CallbackDisposedDuringDeliveryIsReleasedWhenTheDeliveryEnds) {
    Signal<int> signal;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    // Subscribed before its killer, so it has already returned when it is disposed. Its callback
    // is kept because the delivery is still running, not because the callback itself is.
    Subscription victim = signal.Subscribe([token](int) {});
    token.reset();
    // Starts as true so that the check below also fails if the killer never ran.
    bool expiredInside = true;
    Subscription killer = signal.Subscribe([&](int) {
        victim.Dispose();
        expiredInside = watch.expired();
    });

    signal.Raise(1);

    EXPECT_FALSE(expiredInside);  // still stored while the list is being walked
    EXPECT_TRUE(watch.expired());  // dropped as soon as the delivery ended
}

TEST(Signal, DestroyedSignalLeavesHarmlessHandlesAndReleasesCallbacks) {
    auto signal = std::make_unique<Signal<int>>();
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    Subscription sub = signal->Subscribe([token](int) {});
    token.reset();
    // Holding an observable does not keep the signal's callbacks alive; they are released below
    // although this one still exists.
    engine::Observable<int> source = signal->AsObservable();

    signal.reset();

    EXPECT_TRUE(watch.expired());
    // The handle outlives the signal, so disposing it must do nothing and not reach into the
    // destroyed object.
    sub.Dispose();
    int calls = 0;
    Subscription late = source.Subscribe([&](int) { ++calls; });
    EXPECT_FALSE(late.IsActive());
    EXPECT_EQ(calls, 0);
}
