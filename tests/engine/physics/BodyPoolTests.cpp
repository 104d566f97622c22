// The body pool keeps the simulation's Bullet bodies side by side, so that Bullet's passes
// over every body each step walk memory in order: bodies made in a row sit one slot apart,
// slots given back are used again first, an emptied pool starts over from its first slot,
// and none of it allocates once the pool has grown.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "support/AllocationCounter.h"
#include "engine/physics/BodyPool.h"
#include "engine/physics/PhysicsInternal.h"

namespace physics_test {
namespace {

using engine::detail::BodyPool;

// One slot: a body's size rounded up to Bullet's 16-byte alignment.
constexpr std::ptrdiff_t SlotBytes = static_cast<std::ptrdiff_t>((sizeof(btRigidBody) + 15) / 16 * 16);

std::ptrdiff_t BytesBetween(const btRigidBody* a, const btRigidBody* b) {
    return reinterpret_cast<const std::byte*>(b) - reinterpret_cast<const std::byte*>(a);
}

class BodyPoolTest : public ::testing::Test {
protected:
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    BodyPool pool;

    BodyPool::Handle Make(float x = 0.0f) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &box);
        info.m_startWorldTransform.setOrigin(btVector3(x, 0.0f, 0.0f));
        return pool.Make(info);
    }
};

TEST_F(BodyPoolTest, BodiesMadeInARowSitOneSlotApartAndAreBuiltFromTheirInfo) {
    std::vector<BodyPool::Handle> bodies;
    for (int i = 0; i < 5; ++i) bodies.push_back(Make(static_cast<float>(i)));
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        EXPECT_EQ(BytesBetween(bodies[i - 1].get(), bodies[i].get()), SlotBytes) << "body " << i;
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_FLOAT_EQ(bodies[i]->getWorldTransform().getOrigin().x(), static_cast<float>(i));
        EXPECT_EQ(bodies[i]->getCollisionShape(), &box);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bodies[i].get()) % 16, 0u);
    }
    EXPECT_EQ(pool.LiveCount(), 5u);
}

TEST_F(BodyPoolTest, ASlotGivenBackIsHandedOutAgainBeforeANewOne) {
    BodyPool::Handle a = Make();
    BodyPool::Handle b = Make();
    BodyPool::Handle c = Make();
    btRigidBody* middle = b.get();
    b.reset();
    EXPECT_EQ(pool.LiveCount(), 2u);
    BodyPool::Handle d = Make();
    EXPECT_EQ(d.get(), middle);
    BodyPool::Handle e = Make();
    EXPECT_EQ(BytesBetween(c.get(), e.get()), SlotBytes);
}

TEST_F(BodyPoolTest, AnEmptiedPoolStartsOverFromItsFirstSlot) {
    std::vector<BodyPool::Handle> first;
    for (int i = 0; i < 4; ++i) first.push_back(Make());
    const btRigidBody* start = first.front().get();
    // Given back in an order that would leave the free list reversed.
    while (!first.empty()) first.erase(first.begin());
    EXPECT_EQ(pool.LiveCount(), 0u);
    std::vector<BodyPool::Handle> second;
    for (int i = 0; i < 4; ++i) second.push_back(Make());
    EXPECT_EQ(second.front().get(), start);
    for (std::size_t i = 1; i < second.size(); ++i) EXPECT_EQ(BytesBetween(second[i - 1].get(), second[i].get()), SlotBytes);
}

TEST_F(BodyPoolTest, GrowsByBlocksAndStopsAllocatingOnceGrown) {
    const std::size_t count = BodyPool::BlockBodies + 3;
    std::vector<BodyPool::Handle> bodies;
    bodies.reserve(count);
    for (std::size_t i = 0; i < count; ++i) bodies.push_back(Make());
    EXPECT_EQ(pool.Capacity(), 2 * BodyPool::BlockBodies);
    std::set<const btRigidBody*> distinct;
    for (const auto& b : bodies) distinct.insert(b.get());
    EXPECT_EQ(distinct.size(), count);

    // Half given back and made again, then all given back: no allocation on the way.
    testsupport::AllocationCounter counter;
    for (std::size_t i = 0; i < count; i += 2) bodies[i].reset();
    for (std::size_t i = 0; i < count; i += 2) bodies[i] = Make();
    bodies.clear();
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.Capacity(), 2 * BodyPool::BlockBodies);
}

// The physics world's static colliders, made in a row, have their bodies in a row; a level
// loaded after another is laid out from the start again.
class WorldBodies : public PhysicsFixture {};

TEST_F(WorldBodies, ColliderBodiesOfALevelSitInOrderAndAReloadedLevelReusesTheSlots) {
    auto build = [](engine::Scene& level) {
        std::vector<const btRigidBody*> bodies;
        for (int i = 0; i < 20; ++i) {
            engine::SceneObject& o = level.CreateObject("Prop" + std::to_string(i));
            o.GetTransform().SetPosition({static_cast<float>(i) * 2.0f, 0.0f, 0.0f});
            auto& box = o.AddComponent<engine::BoxCollider>();
            bodies.push_back(box.State().actor->body.get());
        }
        return bodies;
    };
    engine::Scene& first = world.CreateScene("First");
    world.AwakeScene(first);
    const std::vector<const btRigidBody*> a = build(first);
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_EQ(BytesBetween(a[i - 1], a[i]), SlotBytes) << "prop " << i;
    world.Step(0.02f);
    world.UnloadScene(first);
    EXPECT_EQ(Physics().ColliderCount(), 0);
    EXPECT_EQ(Physics().Engine().bodyPool.LiveCount(), 0u);

    engine::Scene& second = world.CreateScene("Second");
    world.AwakeScene(second);
    const std::vector<const btRigidBody*> b = build(second);
    EXPECT_EQ(b, a);
    // And the reloaded level is the one the simulation and queries see.
    const auto hit = Physics().Raycast(Along({6.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}));
    world.Step(0.02f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Owner().Name(), "Prop3");
    EXPECT_EQ(hit->collider->Owner().GetScene(), &second);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Bullet files resting proxies in its tree one at a time; props arriving in rows would grow it
// into long chains that every later insertion, removal and query walks. Once the tree has grown
// by a quarter it is rebuilt: it stays shallow, and queries still find every collider there is.
class Broadphase : public PhysicsFixture {};

TEST_F(Broadphase, PropsArrivingInRowsLeaveAShallowTreeThatQueriesStillSeeWhole) {
    constexpr int Rows = 40;
    constexpr int PerRow = 50;
    std::vector<engine::BoxCollider*> props;
    for (int i = 0; i < Rows * PerRow; ++i) {
        props.push_back(&Box("Prop" + std::to_string(i),
                             {static_cast<float>(i % PerRow) * 2.0f, 0.0f, static_cast<float>(i / PerRow) * 2.0f}));
    }
    world.StepFrames(3, 0.02f);
    const btDbvt& fixed = Physics().Engine().broadphase.m_sets[1];
    ASSERT_EQ(fixed.m_leaves, Rows * PerRow);
    // log2(2000) is 11: a balanced tree is about that deep, a chained one hundreds of levels.
    EXPECT_LE(btDbvt::maxdepth(fixed.m_root), 24);

    // Every prop is where a ray straight down finds it; half of them destroyed, the rest still are.
    auto down = [this](int i) {
        return Physics().Raycast(
            Along({static_cast<float>(i % PerRow) * 2.0f, 5.0f, static_cast<float>(i / PerRow) * 2.0f}, {0, -1, 0}),
            10.0f);
    };
    for (int i = 0; i < Rows * PerRow; i += 7) {
        const auto hit = down(i);
        ASSERT_TRUE(hit.has_value()) << i;
        EXPECT_EQ(hit->collider, props[static_cast<std::size_t>(i)]) << i;
    }
    for (int i = 0; i < Rows * PerRow; i += 2) world.Destroy(props[static_cast<std::size_t>(i)]->Owner());
    world.StepFrames(2, 0.02f);
    EXPECT_EQ(Physics().ColliderCount(), Rows * PerRow / 2);
    for (int i = 0; i < Rows * PerRow; i += 3) {
        const auto hit = down(i);
        if (i % 2 == 0) {
            EXPECT_FALSE(hit.has_value()) << i;
        } else {
            ASSERT_TRUE(hit.has_value()) << i;
            EXPECT_EQ(hit->collider->Owner().Name(), "Prop" + std::to_string(i));
        }
    }
    // Between Prop51 (2, 0, 2) and Prop101 (2, 0, 4), both kept: 0.5 from each box.
    engine::Collider* found[8] = {};
    ASSERT_EQ(Physics().OverlapSphereNonAlloc({2.0f, 0.0f, 3.0f}, 0.9f, found, 8), 2);
    std::set<std::string> names{found[0]->Owner().Name(), found[1]->Owner().Name()};
    EXPECT_EQ(names, (std::set<std::string>{"Prop51", "Prop101"}));
    // Beside Prop52 (4, 0, 2), destroyed, and Prop51, kept: only the kept one.
    ASSERT_EQ(Physics().OverlapSphereNonAlloc({3.0f, 0.0f, 2.0f}, 0.9f, found, 8), 1);
    EXPECT_EQ(found[0]->Owner().Name(), "Prop51");
}

// A large batch of new proxies is relinked in a scrambled order before Bullet files them: its
// lists must stay whole (every proxy once, links both ways), and what it files must be right.
TEST_F(Broadphase, ABatchOfNewPropsIsFiledWholeAndMovedOrDestroyedPropsStillFollow) {
    std::vector<engine::BoxCollider*> props;
    for (int i = 0; i < 600; ++i) {
        props.push_back(&Box("Prop" + std::to_string(i), {static_cast<float>(i % 30) * 2.0f, 0.0f, static_cast<float>(i / 30) * 2.0f}));
    }
    btDbvtBroadphase& bp = Physics().Engine().broadphase;
    const auto listed = [&bp](int stage) {
        std::set<const btDbvtProxy*> seen;
        const btDbvtProxy* before = nullptr;
        for (const btDbvtProxy* p = bp.m_stageRoots[stage]; p != nullptr; p = p->links[1]) {
            EXPECT_EQ(p->links[0], before) << "stage " << stage;
            EXPECT_TRUE(seen.insert(p).second) << "listed twice";
            before = p;
        }
        return seen.size();
    };
    world.Step(0.02f);
    EXPECT_EQ(listed(0) + listed(1) + listed(btDbvtBroadphase::STAGECOUNT), 600u);
    world.StepFrames(2, 0.02f);
    EXPECT_EQ(listed(btDbvtBroadphase::STAGECOUNT), 600u) << "all resting";
    EXPECT_LE(btDbvt::maxdepth(bp.m_sets[btDbvtBroadphase::FIXED_SET].m_root), 20);

    // One moved by hand leaves the resting list and is found where it went; destroyed ones go.
    props[17]->Owner().GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    for (int i = 100; i < 400; ++i) world.Destroy(props[static_cast<std::size_t>(i)]->Owner());
    world.Step(0.02f);
    EXPECT_EQ(listed(0) + listed(1) + listed(btDbvtBroadphase::STAGECOUNT), 300u);
    auto hit = Physics().Raycast(Along({0.0f, 5.0f, -10.0f}, {0, -1, 0}), 10.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, props[17]);
    EXPECT_FALSE(Physics().Raycast(Along({34.0f, 5.0f, 0.0f}, {0, -1, 0}), 10.0f).has_value());  // Prop17's old place
    for (int i : {0, 99, 400, 599}) {
        auto at = Physics().Raycast(
            Along({static_cast<float>(i % 30) * 2.0f, 5.0f, static_cast<float>(i / 30) * 2.0f}, {0, -1, 0}), 10.0f);
        ASSERT_TRUE(at.has_value()) << i;
        EXPECT_EQ(at->collider, props[static_cast<std::size_t>(i)]) << i;
    }
    for (int i : {100, 250, 399}) {
        EXPECT_FALSE(Physics()
                         .Raycast(Along({static_cast<float>(i % 30) * 2.0f, 5.0f, static_cast<float>(i / 30) * 2.0f},
                                        {0, -1, 0}),
                                  10.0f)
                         .has_value())
            << i;
    }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Static colliders and settled bodies leave Bullet's world without its search of the moving
// bodies' list; the list must still hold exactly the moving bodies, whatever left and how.
class BulletLists : public PhysicsFixture {};

TEST_F(BulletLists, TheMovingBodiesListHoldsTheMovingBodiesAfterStaticOnesAndSettledOnesLeave) {
    const auto moving = [this] { return Physics().Engine().world.getNonStaticRigidBodies().size(); };
    Box("Floor", {0, 0, 0}, {40, 1, 40});
    std::vector<engine::BoxCollider*> props;
    for (int i = 0; i < 20; ++i) props.push_back(&Box("Prop" + std::to_string(i), {static_cast<float>(i) * 2.0f - 19.0f, 1, 10}));
    std::vector<engine::Rigidbody*> balls;
    for (int i = 0; i < 4; ++i) balls.push_back(&Ball("Ball" + std::to_string(i), {static_cast<float>(i) * 3.0f, 3, 0}, 1.0f, true));
    auto& lift = Ball("Lift", {0, 5, -6});
    lift.SetIsKinematic(true);
    EXPECT_EQ(moving(), 5);  // four balls and the kinematic lift
    EXPECT_EQ(Physics().Engine().world.getNumCollisionObjects(), 26);

    for (int i = 0; i < 20; i += 2) world.Destroy(props[static_cast<std::size_t>(i)]->Owner());
    world.Destroy(balls[3]->Owner());
    world.Step(0.02f);
    EXPECT_EQ(moving(), 4);
    EXPECT_EQ(Physics().Engine().world.getNumCollisionObjects(), 15);

    // The balls land and settle: out of the list while they stand as static ones.
    balls.pop_back();  // destroyed
    for (engine::Rigidbody* ball : balls) {
        ball->SetDrag(3.0f);
        ball->SetAngularDrag(3.0f);
    }
    world.StepFrames(300, 0.02f);
    ASSERT_EQ(Physics().SettledBodyCount(), 3);
    EXPECT_EQ(moving(), 1);  // the lift
    // One settled ball switched off, one woken; the rest of the world as it was.
    balls[0]->SetEnabled(false);
    balls[1]->WakeUp();
    EXPECT_EQ(moving(), 2);
    for (int i = 1; i < 20; i += 2) props[static_cast<std::size_t>(i)]->SetEnabled(false);
    // The floor, the switched-off ball's sphere (now a static collider), two balls and the lift.
    EXPECT_EQ(Physics().Engine().world.getNumCollisionObjects(), 5);
    world.StepFrames(5, 0.02f);
    EXPECT_NEAR(balls[1]->Position().y, 1.0f, 0.05f) << "still resting on the floor";
    EXPECT_EQ(moving(), 2);
}

}  // namespace
}  // namespace physics_test
