/*
 * Checks a table that maps operation names to handlers taking a receiver and an int.
 * Listener::Describe fills such a table through Set. One test runs it on a local table and calls
 * the handlers it finds, the other hands it to SharedEventTable and checks that two requests give
 * one table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventTable.h"

namespace {

// A receiver interface and a class answering two operations, as the animation and destruction
// receivers are built.
struct Receiver {
    virtual ~Receiver() = default;
};
using Table = engine::EventTable<Receiver, int>;

struct Set {
    explicit Set(Table& t) : table(t) {}
    Table& table;
};

struct Listener : Receiver {
    std::vector<std::string> calls;
    static inline int described = 0;
    static void Describe(Set& set) {
        ++described;
        // The handler captures nothing and gets its object at each call, so one table can serve
        // many listeners. The downcast is unchecked: the receiver passed in must really be a
        // Listener.
        set.table.Add("OnHit", [](Receiver& r, int n) { static_cast<Listener&>(r).calls.push_back("hit " + std::to_string(n)); });
        set.table.Add("OnDie", [](Receiver& r, int) { static_cast<Listener&>(r).calls.push_back("die"); });
        // A second registration of a name replaces the first.
        set.table.Add("OnHit", [](Receiver& r, int n) { static_cast<Listener&>(r).calls.push_back("hit again " + std::to_string(n)); });
    }
};

TEST(EventTableTest, AnOperationIsFoundByNameAndALaterRegistrationReplacesAnEarlierOne) {
    Table table;
    Set set(table);
    Listener::Describe(set);
    // Describe makes three Add calls under two names, so a replaced entry must not be counted
    // twice.
    EXPECT_EQ(table.Size(), 2u);
    Listener listener;
    const Table::Invoker* hit = table.Find("OnHit");
    ASSERT_NE(hit, nullptr);
    (*hit)(listener, 3);
    const Table::Invoker* die = table.Find("OnDie");
    ASSERT_NE(die, nullptr);
    (*die)(listener, 0);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"hit again 3", "die"}));
    EXPECT_EQ(table.Find("onhit"), nullptr) << "names are matched exactly";
    EXPECT_EQ(table.Find("OnJump"), nullptr);
}

TEST(EventTableTest, AClassTableIsDescribedOnceAndSharedByEveryAsker) {
    // The counter is static and the other test raises it too, so only its growth is compared.
    const int before = Listener::described;
    const Table& first = engine::SharedEventTable<Table, Set, Listener>(&Listener::Describe);
    const Table& second = engine::SharedEventTable<Table, Set, Listener>(&Listener::Describe);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Listener::described, before + 1);
    EXPECT_EQ(first.Size(), 2u);
}

}  // namespace
