/*
 * Checks that changes to an observable list are announced in a fixed order and with correct
 * indices. A recorder subscribes to the add, remove and count streams of a small list and turns
 * what arrives into strings, so a change can be compared with an expected log as well as with the
 * final contents. The last test changes the list from inside a notification, which relies on the
 * list being updated before subscribers are told.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reactive/ObservableCollection.h"
#include "engine/reactive/SubscriptionBag.h"

using engine::CollectionEvent;
using engine::ObservableCollection;
using engine::SubscriptionBag;

namespace {

// A collection holding {a, b, c} whose every event is written to `log` as
// "+index:value" (added), "-index:value" (removed) or "#count".
struct RecordedCollection {
    // The items go in before the subscriptions are made, so the log starts empty and holds just
    // what the test itself causes. The callbacks capture `this`, so a recorder must stay at the
    // address where it was built.
    RecordedCollection() {
        for (const char* v : {"a", "b", "c"}) items.Add(v);
        items.ObserveAdd()
            .Subscribe([this](const CollectionEvent<std::string>& e) {
                log.push_back("+" + std::to_string(e.index) + ":" + e.value);
            })
            .AddTo(bag);
        items.ObserveRemove()
            .Subscribe([this](const CollectionEvent<std::string>& e) {
                log.push_back("-" + std::to_string(e.index) + ":" + e.value);
            })
            .AddTo(bag);
        items.ObserveCountChanged().Subscribe([this](std::size_t n) { log.push_back("#" + std::to_string(n)); }).AddTo(bag);
    }

    std::vector<std::string> Contents() const { return {items.begin(), items.end()}; }

    ObservableCollection<std::string> items;
    std::vector<std::string> log;
    // Declared last and therefore destroyed first: the subscriptions end while the log and the
    // collection they refer to still exist.
    SubscriptionBag bag;
};

}  // namespace

TEST(ObservableCollection, EveryChangeReportsItsEventThenTheNewCount) {
    struct Case {
        const char* name;
        std::function<void(ObservableCollection<std::string>&)> change;
        std::vector<std::string> log;
        std::vector<std::string> contents;
    };
    // Clear reports removals from the back, so the indices 2, 1, 0 are each right for the list as
    // it shrinks, and it gives one count at the end instead of one per item. A change that alters
    // nothing, such as removing an absent value or clearing an empty list, adds nothing to the
    // log.
    const Case cases[] = {
        {"Add", [](auto& c) { c.Add("d"); }, {"+3:d", "#4"}, {"a", "b", "c", "d"}},
        {"Insert at front", [](auto& c) { c.Insert(0, "z"); }, {"+0:z", "#4"}, {"z", "a", "b", "c"}},
        {"Insert at end", [](auto& c) { c.Insert(3, "z"); }, {"+3:z", "#4"}, {"a", "b", "c", "z"}},
        {"RemoveAt", [](auto& c) { c.RemoveAt(1); }, {"-1:b", "#2"}, {"a", "c"}},
        {"Remove present", [](auto& c) { EXPECT_TRUE(c.Remove("c")); }, {"-2:c", "#2"}, {"a", "b"}},
        {"Remove absent", [](auto& c) { EXPECT_FALSE(c.Remove("q")); }, {}, {"a", "b", "c"}},
        {"Clear", [](auto& c) { c.Clear(); }, {"-2:c", "-1:b", "-0:a", "#0"}, {}},
        {"Clear twice", [](auto& c) { c.Clear(); c.Clear(); }, {"-2:c", "-1:b", "-0:a", "#0"}, {}},
    };
    for (const Case& c : cases) {
        RecordedCollection r;
        c.change(r.items);
        EXPECT_EQ(r.log, c.log) << c.name;
        EXPECT_EQ(r.Contents(), c.contents) << c.name;
        EXPECT_EQ(r.items.Count(), c.contents.size()) << c.name;
    }
}

TEST(ObservableCollection, OutOfRangeChangesThrowAndReportNothing) {
    RecordedCollection r;
    // With three items, index 3 is still a valid place to insert (the end) but not to remove or
    // read, so the limits differ by one.
    EXPECT_THROW(r.items.Insert(4, "x"), std::out_of_range);
    EXPECT_THROW(r.items.RemoveAt(3), std::out_of_range);
    EXPECT_THROW((void)r.items[3], std::out_of_range);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(r.Contents(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(r.items[1], "b");
}

TEST(ObservableCollection, SubscribersSeeTheNewStateAndMayChangeItAgain) {
    ObservableCollection<int> ids;
    SubscriptionBag bag;
    std::vector<std::size_t> countsSeenOnAdd;
    ids.ObserveAdd()
        .Subscribe([&](const CollectionEvent<int>& e) {
            countsSeenOnAdd.push_back(ids.Count());
            // This removal runs inside the delivery of the add, before Add has returned to the
            // caller.
            if (e.value < 0) ids.RemoveAt(e.index);  // refuse negative ids
        })
        .AddTo(bag);
    std::vector<CollectionEvent<int>> removed;
    ids.ObserveRemove().Subscribe([&](const CollectionEvent<int>& e) { removed.push_back(e); }).AddTo(bag);

    ids.Add(4);
    // The -1 is stored at index 1, the callback sees a count of 2 and removes it, and the 6 added
    // next takes index 1 again. That is why the counts seen are 1, 2, 2 and the one removal event
    // is index 1, value -1.
    ids.Add(-1);
    ids.Add(6);

    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{4, 6}));
    EXPECT_EQ(countsSeenOnAdd, (std::vector<std::size_t>{1, 2, 2}));
    EXPECT_EQ(removed, (std::vector<CollectionEvent<int>>{{1, -1}}));
}
