// Ray casts and sphere overlaps run on every shot and explosion, so once warm they must
// not allocate: this binary counts global allocations, and Bullet's own, while asked to.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"
#include "support/AllocationCounter.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsMemory.h"

namespace {

using testsupport::AllocationCounter;

}  // namespace

namespace physics_test {
namespace {

class Allocations : public PhysicsFixture {
protected:
    void SetUp() override {
        // Bullet's blocks, kept ones too, count as allocations here.
        engine::PhysicsMemory::SetAllocationHook(testsupport::CountAllocation);
        PhysicsFixture::SetUp();
        // A small level: boxes, spheres and a body with a compound of two colliders.
        for (int i = 0; i < 40; ++i) {
            const float x = static_cast<float>(i % 8) * 2.0f;
            const float z = static_cast<float>(i / 8) * 2.0f + 5.0f;
            if (i % 2 == 0) {
                Box("Box" + std::to_string(i), {x, 0, z});
            } else {
                Sphere("Sphere" + std::to_string(i), {x, 0, z});
            }
        }
        engine::Rigidbody& body = Ball("Body", {3, 0, 3});
        body.Owner().CreateChild("Part").AddComponent<engine::BoxCollider>();
        world.StepFrames(3, 0.02f);
    }
    void TearDown() override {
        PhysicsFixture::TearDown();
        engine::PhysicsMemory::SetAllocationHook(nullptr);
    }
};

TEST_F(Allocations, CounterSeesBothKindsOfAllocation) {
    AllocationCounter counter;
    int* object = new int(1);
    testsupport::Escape(object);
    delete object;
    void* aligned = btAlignedAlloc(64, 16);
    testsupport::Escape(aligned);
    btAlignedFree(aligned);
    EXPECT_EQ(counter.Count(), 2u);
}

TEST_F(Allocations, RaycastAndOverlapAllocateNothingOnceWarm) {
    std::array<engine::Collider*, 200> buffer{};
    const engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
    const int mask = engine::PhysicsLayers::GetMask({"Default", "Building"});
    // Warm-up: scratch space grows here, once.
    ASSERT_TRUE(Physics().Raycast(ray, 150.0f, mask, engine::QueryTriggers::Ignore).has_value());
    ASSERT_GT(Physics().OverlapSphereNonAlloc({6, 0, 8}, 5.0f, buffer.data(), 200, mask), 5);

    AllocationCounter counter;
    int hits = 0;
    for (int i = 0; i < 50; ++i) {
        const float x = static_cast<float>(i % 16);
        engine::RaycastHit hit;
        if (Physics().Raycast(engine::Ray{{x, 0, 0}, {0, 0, 1}}, hit, 150.0f, mask, engine::QueryTriggers::Ignore)) {
            ++hits;
        }
        hits += Physics().OverlapSphereNonAlloc({x, 0, 8}, 3.0f, buffer.data(), 200, mask);
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_GT(hits, 50);
}

TEST_F(Allocations, RestingStepsAllocateNothing) {
    world.StepFrames(10, 0.02f);
    AllocationCounter counter;
    world.StepFrames(10, 0.02f);
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
}  // namespace physics_test
