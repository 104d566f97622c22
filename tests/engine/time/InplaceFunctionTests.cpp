// The callable that tween, sequence and timer callbacks are held in: it must call, move and
// destroy what it holds exactly as std::function would, and never allocate.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "support/AllocationCounter.h"
#include "engine/time/InplaceFunction.h"

namespace {

using Callback = engine::InplaceFunction<void(), 64>;

/// Counts how many of its copies are alive, so a lost or doubled destruction shows.
struct Tracked {
    explicit Tracked(int* counter) : alive(counter) { ++*alive; }
    Tracked(const Tracked& other) : alive(other.alive) { ++*alive; }
    Tracked(Tracked&& other) noexcept : alive(other.alive) { ++*alive; }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --*alive; }
    int* alive;
};

int Twice(int x) { return 2 * x; }

TEST(InplaceFunction, CallsWithArgumentsAndReturnsTheResult) {
    engine::InplaceFunction<int(int, const std::string&), 32> f = [](int x, const std::string& s) {
        return x + static_cast<int>(s.size());
    };
    EXPECT_EQ(f(3, "abcd"), 7);
    engine::InplaceFunction<int(int), 16> pointer = &Twice;
    EXPECT_EQ(pointer(21), 42);
    // A result that is dropped, as std::function<void()> drops it.
    int calls = 0;
    engine::InplaceFunction<void(), 16> dropped = [&calls] { return ++calls; };
    dropped();
    EXPECT_EQ(calls, 1);
}

TEST(InplaceFunction, AMutableCallableKeepsItsStateBetweenCalls) {
    engine::InplaceFunction<int(), 16> counter = [n = 0]() mutable { return ++n; };
    counter();
    counter();
    EXPECT_EQ(counter(), 3);
    // Moving carries the state along and empties the source.
    auto moved = std::move(counter);
    EXPECT_EQ(moved(), 4);
    EXPECT_FALSE(static_cast<bool>(counter));  // NOLINT(bugprone-use-after-move): the moved-from state is the point
}

TEST(InplaceFunction, ACapturedObjectLivesExactlyAsLongAsItsFunction) {
    int alive = 0;
    {
        Callback a = [t = Tracked(&alive)] { (void)t; };
        EXPECT_EQ(alive, 1);
        Callback b = std::move(a);
        EXPECT_EQ(alive, 1) << "a move relocates the capture: one copy, not two";
        Callback c;
        c = std::move(b);
        EXPECT_EQ(alive, 1);
        c = [t = Tracked(&alive)] { (void)t; };  // replacing destroys the old capture
        EXPECT_EQ(alive, 1);
        c = nullptr;
        EXPECT_EQ(alive, 0);
        c = [t = Tracked(&alive)] { (void)t; };
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(InplaceFunction, EmptyOnesSayIfSoAndThrowWhenCalled) {
    Callback none;
    Callback null = nullptr;
    Callback fromEmptyFunction = std::function<void()>();
    Callback fromNullPointer = static_cast<void (*)()>(nullptr);
    for (const Callback* f : {&none, &null, &fromEmptyFunction, &fromNullPointer}) {
        EXPECT_FALSE(static_cast<bool>(*f));
        EXPECT_THROW((*f)(), std::bad_function_call);
    }
    Callback some = [] {};
    EXPECT_TRUE(static_cast<bool>(some));
}

TEST(InplaceFunction, CapturesUpToItsCapacityAllocateNothing) {
    auto shared = std::make_shared<int>(5);
    std::array<char, 40> bytes{};
    bytes[39] = 2;
    int sum = 0;
    testsupport::AllocationCounter allocations;
    {
        // 8 + 16 + 40 = 64 bytes: the whole capacity. std::function would allocate for this.
        Callback f = [&sum, shared, bytes] { sum += *shared + bytes[39]; };
        static_assert(sizeof(f) >= 64);
        Callback g = std::move(f);
        g();
        Callback h;
        h = std::move(g);
        h();
    }
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(sum, 14);
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(InplaceFunction, AnExceptionFromTheCallablePassesThroughAndLeavesItCallable) {
    int calls = 0;
    Callback f = [&calls] {
        if (++calls == 1) throw std::runtime_error("first call fails");
    };
    EXPECT_THROW(f(), std::runtime_error);
    EXPECT_NO_THROW(f());
    EXPECT_EQ(calls, 2);
}

}  // namespace
