/*
 * Checks how a SubscriptionBag owns what is put in it: what ends the subscriptions, in which
 * order, and what happens when ending one reaches back into the bag. Tests of delivery subscribe
 * to a Signal and look at which handlers still run after the bag has let go. Tests of order and
 * re-entrancy wrap a lambda in a link whose disposal runs it, so a string or a flag records the
 * ending.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/reactive/Signal.h"
#include "engine/reactive/Subscription.h"
#include "engine/reactive/SubscriptionBag.h"

using engine::Signal;
using engine::Subscription;
using engine::SubscriptionBag;

namespace {

// A subscription whose ending runs arbitrary code: lets a test act from inside a disposal.
class ActionLink final : public Subscription::Link {
public:
    explicit ActionLink(std::function<void()> onDispose) : _onDispose(std::move(onDispose)) {}
    // Being noexcept, this turns an exception thrown by the action into std::terminate, so actions
    // must not throw.
    void Dispose() noexcept override { _onDispose(); }

private:
    std::function<void()> _onDispose;
};

Subscription OnDispose(std::function<void()> action) {
    return Subscription(std::make_shared<ActionLink>(std::move(action)));
}

}  // namespace

TEST(SubscriptionBag, ClearEndsEverySubscriptionAndTheBagStaysUsable) {
    Signal<int> signal;
    int calls = 0;
    SubscriptionBag bag;
    signal.Subscribe([&](int) { ++calls; }).AddTo(bag);
    bag.Add(signal.Subscribe([&](int) { ++calls; }));
    ASSERT_EQ(bag.Count(), 2u);

    bag.Clear();
    signal.Raise(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bag.Count(), 0u);
    EXPECT_EQ(signal.SubscriberCount(), 0u);

    signal.Subscribe([&](int) { ++calls; }).AddTo(bag);
    signal.Raise(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bag.Count(), 1u);
}

TEST(SubscriptionBag, DestructionEndsEverythingItHolds) {
    Signal<> signal;
    int calls = 0;
    {
        SubscriptionBag bag;
        signal.Subscribe([&] { ++calls; }).AddTo(bag);
        signal.Subscribe([&] { ++calls; }).AddTo(bag);
    }
    signal.Raise();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(signal.SubscriberCount(), 0u);
}

TEST(SubscriptionBag, ClearEndsInAdditionOrderAndKeepsWhatIsAddedMeanwhile) {
    // The bag is declared before the locals its actions capture and so is destroyed after them. It
    // has to be empty by the end of the test, or a late disposal would write to dead variables.
    SubscriptionBag bag;
    std::string order;
    bool addedEnded = false;
    OnDispose([&] { order += '1'; }).AddTo(bag);
    OnDispose([&] {
        order += '2';
        OnDispose([&] { addedEnded = true; }).AddTo(bag);  // a disposal that subscribes again
    }).AddTo(bag);
    OnDispose([&] {
        order += '3';
        bag.Clear();  // re-entrant clear: nothing twice, nothing skipped
    }).AddTo(bag);

    // Runs 1, then 2, which adds a fourth subscription, then 3, whose inner Clear ends that fourth
    // one.
    bag.Clear();

    EXPECT_EQ(order, "123");
    // The subscription added during the clear was ended by the re-entrant one after it.
    EXPECT_TRUE(addedEnded);
    EXPECT_EQ(bag.Count(), 0u);

    bool keptEnded = false;
    OnDispose([&] {
        OnDispose([&] { keptEnded = true; }).AddTo(bag);
    }).AddTo(bag);
    // No inner Clear this time, so what the disposal adds outlives this call and waits for the
    // next one.
    bag.Clear();
    EXPECT_EQ(bag.Count(), 1u);
    EXPECT_FALSE(keptEnded);
    bag.Clear();
    EXPECT_TRUE(keptEnded);
}

TEST(SubscriptionBag, DisposalMayDestroyTheBagBeingCleared) {
    // Held by pointer so that an action can destroy the bag while its Clear is still on the stack.
    // The second action must run all the same, which gives "ab".
    auto bag = std::make_unique<SubscriptionBag>();
    std::string order;
    OnDispose([&] {
        order += 'a';
        bag.reset();
    }).AddTo(*bag);
    OnDispose([&] { order += 'b'; }).AddTo(*bag);

    bag->Clear();

    EXPECT_EQ(order, "ab");
    EXPECT_EQ(bag, nullptr);
}

TEST(SubscriptionBag, AddToFromAHandleMovesItIn) {
    Signal<int> signal;
    int calls = 0;
    SubscriptionBag bag;
    Subscription handle = signal.Subscribe([&](int) { ++calls; });

    handle.AddTo(bag);
    handle.Dispose();  // the handle is empty now: this must not end the bag's subscription
    signal.Raise(1);

    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bag.Count(), 1u);
}

TEST(SubscriptionBag, MoveAssignmentEndsTheOldContentsAndTakesTheNew) {
    Signal<int> signal;
    std::string log;
    SubscriptionBag target;
    SubscriptionBag source;
    signal.Subscribe([&](int) { log += 'o'; }).AddTo(target);
    signal.Subscribe([&](int) { log += 'n'; }).AddTo(source);

    // One raise tells the two apart: an old subscription that survived would add an 'o' to the
    // log.
    target = std::move(source);
    signal.Raise(1);

    EXPECT_EQ(log, "n");
    EXPECT_EQ(target.Count(), 1u);
}
