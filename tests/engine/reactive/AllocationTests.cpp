// Delivery is on the game's hot path (every shot, every state change), so it must not
// allocate. This binary counts global allocations while a test asks it to.
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriptionBag.h"

using testsupport::AllocationCounter;

TEST(Allocation, CounterSeesAllocations) {
    AllocationCounter counter;
    std::vector<int>* v = new std::vector<int>(100);
    testsupport::Escape(v);
    testsupport::Escape(v->data());
    delete v;
    EXPECT_EQ(counter.Count(), 2u);
}

TEST(Allocation, RaisingToTenSubscribersAllocatesNothing) {
    engine::Signal<int> payload;
    engine::Signal<> bare;
    engine::ObservableValue<int> value(0);
    engine::SubscriptionBag bag;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        // A mix of plain subscribers and operator chains, with captures too big to be
        // stored inline, so any copy of a callback per delivery would show.
        const std::vector<int> big{i, i, i, i};
        payload.Subscribe([&sum, big](int v) { sum += v + big[0]; }).AddTo(bag);
        payload.Skip(1).Where([](int v) { return v > 0; }).Subscribe([&sum](int v) { sum += v; }).AddTo(bag);
        bare.Subscribe([&sum] { ++sum; }).AddTo(bag);
        value.Subscribe([&sum](int v) { sum += v; }).AddTo(bag);
    }

    AllocationCounter counter;
    for (int round = 1; round <= 100; ++round) {
        payload.Raise(round);
        bare.Raise();
        value.SetValue(round);
    }

    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_GT(sum, 0);
}

TEST(Allocation, ABagClearedAndRefilledKeepsItsStorage) {
    engine::Signal<int> signal;
    int sum = 0;
    // Every subscription made up front: only the bag's own storage can allocate below.
    std::vector<engine::Subscription> made;
    for (int i = 0; i < 5 * 16; ++i) made.push_back(signal.Subscribe([&sum](int v) { sum += v; }));
    engine::SubscriptionBag bag;
    for (int i = 0; i < 16; ++i) bag.Add(std::move(made[static_cast<std::size_t>(i)]));
    bag.Clear();

    AllocationCounter counter;
    for (int round = 1; round < 5; ++round) {
        for (int i = 0; i < 16; ++i) bag.Add(std::move(made[static_cast<std::size_t>(round * 16 + i)]));
        EXPECT_EQ(bag.Count(), 16u);
        bag.Clear();
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(bag.Count(), 0u);
    signal.Raise(1);
    EXPECT_EQ(sum, 0);  // every one of them ended
}
