// An explosion runs inside a shot's arrival, on the frame loop, so it must not allocate: the
// collider buffer and the layer mask are made once. This binary counts global allocations
// while a test asks it to.

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "EnvironmentRig.h"
#include "game/environment/ExplosionExecutor.h"

using testsupport::AllocationCounter;

namespace envtest {
namespace {

TEST(ExplosionAllocation, CounterSeesAllocations) {
    AllocationCounter counter;
    int* p = new int(3);
    testsupport::Escape(p);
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
