// An explosion runs inside a shot's arrival, on the frame loop, so it must not allocate: the
// collider buffer and the layer mask are made once. This binary counts global allocations
// while a test asks it to.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "EnvironmentRig.h"
#include "game/environment/ExplosionExecutor.h"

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

namespace envtest {
namespace {

TEST(ExplosionAllocation, CounterSeesAllocations) {
    AllocationCounter counter;
    int* p = new int(3);
    delete p;
    EXPECT_EQ(counter.Count(), 1u);
}

TEST_F(EnvironmentTest, ExplosionAllocatesNothing) {
    ExplodableProbe& a = Explodable("A", {1, 0, 0});
    ExplodableProbe& b = Explodable("B", {0, 1, 0}, BuildingLayer);
    ExplodableProbe& c = Explodable("C", {0, 0, 1}, DetectionLayer);
    game::ExplosionBarrel& barrel = Barrel("Barrel", {0, 0, 0});
    Frame();
    game::ExplosionExecutor::Explode({0, 0, 0}, 10.0f, 3.0f);  // first use: buffer and mask made here
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        game::ExplosionExecutor::Explode({0, 0, 0}, 10.0f, 3.0f);
        barrel.GetDamaged(5, nullptr);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(c.count, 3);
}

}  // namespace
}  // namespace envtest
