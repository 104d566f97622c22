// Delivery is on the game's hot path (every shot, every state change), so it must not
// allocate. This binary counts global allocations while a test asks it to.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriptionBag.h"

namespace {

bool g_counting = false;
std::size_t g_allocations = 0;

void* CountedAllocate(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// Counts the allocations made while it lives.
class AllocationCounter {
public:
    AllocationCounter() {
        g_allocations = 0;
        g_counting = true;
    }
    ~AllocationCounter() { g_counting = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    std::size_t Count() const { return g_allocations; }
};

}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

TEST(Allocation, CounterSeesAllocations) {
    AllocationCounter counter;
    std::vector<int>* v = new std::vector<int>(100);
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
