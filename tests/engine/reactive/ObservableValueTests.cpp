/*
 * Checks a value holder that delivers its current value during subscription and later values when
 * they differ from the stored one. SetValue stores first and then calls the subscribers on the
 * caller's stack, so a callback can set the value again, throw to the setter or destroy the
 * holder. The tests cover these re-entrant paths along with the plain ones, and compare what was
 * received with the stored value and the subscriber count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reactive/ObservableValue.h"

using engine::ObservableValue;
using engine::Subscription;

enum class GunState { None, ZoomingIn, Zoomed };

TEST(ObservableValue, NewSubscriberGetsTheCurrentValueInsideSubscribeThenEachChange) {
    ObservableValue<GunState> state(GunState::Zoomed);
    std::vector<GunState> seen;

    // The handle must be kept: letting a Subscription go ends it, and later changes would not
    // arrive.
    Subscription sub = state.Subscribe([&](GunState s) { seen.push_back(s); });
    EXPECT_EQ(seen, (std::vector<GunState>{GunState::Zoomed}));

    state.SetValue(GunState::None);
    EXPECT_EQ(seen, (std::vector<GunState>{GunState::Zoomed, GunState::None}));
    EXPECT_EQ(state.Value(), GunState::None);

    std::vector<GunState> viaObservable;
    // The observable view behaves like the value itself, so this late subscriber gets None, the
    // value current now, and not the initial Zoomed.
    Subscription other = state.AsObservable().Subscribe([&](GunState s) { viaObservable.push_back(s); });
    EXPECT_EQ(viaObservable, (std::vector<GunState>{GunState::None}));
}

TEST(ObservableValue, OnlyChangesAreDelivered) {
    struct Case {
        int initial;
        std::vector<int> sets;
        std::vector<int> delivered;  // including the value delivered on subscription
    };
    // Equality is judged against the value held just before, not against all earlier ones:
    // starting at 5, the sets 4, 5, 5, 4 deliver 4, 5 and 4, and just the repeated 5 is dropped.
    const Case cases[] = {
        {0, {0}, {0}},
        {0, {3, 3, 3}, {0, 3}},
        {5, {4, 5, 5, 4}, {5, 4, 5, 4}},
        {1, {}, {1}},
    };
    for (const Case& c : cases) {
        ObservableValue<int> value(c.initial);
        std::vector<int> seen;
        Subscription sub = value.Subscribe([&](int v) { seen.push_back(v); });
        for (int v : c.sets) value.SetValue(v);
        EXPECT_EQ(seen, c.delivered) << "starting at " << c.initial;
    }
}

TEST(ObservableValue, DefaultValueIsValueInitialised) {
    ObservableValue<int> count;
    ObservableValue<std::string> name;
    EXPECT_EQ(count.Value(), 0);
    EXPECT_EQ(name.Value(), "");
}

TEST(ObservableValue, SubscriberSettingTheValueAgainLeavesEveryoneOnTheNewest) {
    ObservableValue<int> value(0);
    std::vector<int> first;
    std::vector<int> second;
    Subscription a = value.Subscribe([&](int v) {
        first.push_back(v);
        // The nested SetValue(2) runs while 1 is still being delivered. The condition stops the
        // recursion, since the inner call arrives with v == 2.
        if (v == 1) value.SetValue(2);  // e.g. a state machine moving straight on
    });
    Subscription b = value.Subscribe([&](int v) { second.push_back(v); });

    value.SetValue(1);

    EXPECT_EQ(value.Value(), 2);
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
    // Whether the second subscriber also sees the 1 is left open; what matters is that it does not
    // finish on an outdated value.
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), 2);
}

TEST(ObservableValue, ExceptionOnSetValueReachesTheSetterAndTheValueKeepsWorking) {
    ObservableValue<int> value(0);
    std::vector<int> seen;
    // Subscribed ahead of the watcher, so its exception cuts the delivery short and the watcher
    // never receives the 1.
    Subscription thrower = value.Subscribe([](int v) {
        if (v == 1) throw std::runtime_error("Agent is already in state");
    });
    Subscription watcher = value.Subscribe([&](int v) { seen.push_back(v); });

    EXPECT_THROW(value.SetValue(1), std::runtime_error);
    EXPECT_EQ(value.Value(), 1);  // the value was stored before delivery

    value.SetValue(2);
    // Both subscriptions survive the exception: the watcher goes from its initial 0 straight to 2,
    // and the count stays at two.
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
    EXPECT_EQ(value.SubscriberCount(), 2u);
}

TEST(ObservableValue, ExceptionOnTheFirstDeliveryLeavesNoSubscription) {
    ObservableValue<int> value(7);
    int calls = 0;

    // The callback throws while Subscribe is still running, so no handle is ever returned with
    // which the caller could end the subscription. Subscribe has to undo the registration itself.
    EXPECT_THROW(
        {
            Subscription sub = value.Subscribe([&](int) {
                ++calls;
                throw std::runtime_error("refused");
            });
        },
        std::runtime_error);

    EXPECT_EQ(value.SubscriberCount(), 0u);
    // A callback left behind would run again here and raise the count to 2.
    value.SetValue(8);
    EXPECT_EQ(calls, 1);
}

TEST(ObservableValue, SubscriberMayDestroyTheValueWhileItIsDelivered) {
    auto value = std::make_unique<ObservableValue<std::string>>("alive");
    std::vector<std::string> seen;
    Subscription first = value->Subscribe([&](const std::string& v) {
        if (v == "dying") value.reset();
        seen.push_back(v);  // `v` refers to the stored value: it must outlive the owner's death
    });
    Subscription second = value->Subscribe([&](const std::string& v) { seen.push_back(v); });

    value->SetValue("dying");

    EXPECT_EQ(value, nullptr);
    // The two "alive" entries come from the two subscriptions. "dying" appears once, because the
    // first callback destroys the source and the delivery stops before the second.
    EXPECT_EQ(seen, (std::vector<std::string>{"alive", "alive", "dying"}));
    first.Dispose();  // harmless after the source is gone
}
