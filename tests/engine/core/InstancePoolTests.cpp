// Instances that come and go through a pool: taken active, back at the end of the release
// frame's after-update step, reused rather than made again, destroyed when their pool is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/InstancePool.h"
#include "engine/core/PooledInstance.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float Frame = 1.0f / 60.0f;

/// Counts its lifecycle steps, as a bullet sets itself up on each use.
class UseCounter : public engine::Component {
    LONGSHOT_COMPONENT(UseCounter)
public:
    int creates = 0;
    int enables = 0;
    int disables = 0;

protected:
    void OnCreate() override { ++creates; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

class InstancePoolTest : public ::testing::Test {
protected:
    engine::World world;
    engine::Scene& scene = world.CreateScene("S");
    engine::Template shot{"Shot"};
    int made = 0;
    engine::InstancePool pool{[this]() -> engine::SceneObject& {
        ++made;
        return world.Instantiate(shot);
    }};

    void SetUp() override {
        shot.Root().AddComponent<UseCounter>();
        world.AwakeScene(scene);
    }
};

TEST_F(InstancePoolTest, AReleasedInstanceGoesBackAtTheEndOfItsFrameAndIsTakenAgainAsItWas) {
    engine::SceneObject& first = pool.Take();
    EXPECT_TRUE(first.ActiveInHierarchy());
    EXPECT_EQ(made, 1);
    world.Step(Frame);

    engine::InstancePool::Release(first);
    EXPECT_TRUE(first.ActiveInHierarchy()) << "still in play in the frame it is released in";
    world.Step(Frame);
    EXPECT_FALSE(first.ActiveInHierarchy());
    EXPECT_EQ(pool.IdleCount(), 1u);

    engine::SceneObject& again = pool.Take();
    EXPECT_EQ(&again, &first) << "the idle instance is reused";
    EXPECT_EQ(made, 1);
    const UseCounter* counter = again.GetComponent<UseCounter>();
    EXPECT_EQ(counter->creates, 1) << "a reused instance is enabled again, not created again";
    EXPECT_EQ(counter->enables, 2);
    EXPECT_EQ(counter->disables, 1);

    // Two in play at once: the second is new.
    engine::SceneObject& second = pool.Take();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(pool.MadeCount(), 2u);
}

TEST_F(InstancePoolTest, ATimedReleaseWaitsItsScaledTimeAndATakeInBetweenCancelsNothingOfTheNextUse) {
    engine::SceneObject& o = pool.Take();
    engine::InstancePool::ReleaseAfter(o, 0.5f);
    world.StepFrames(20, Frame);  // 0.33 s
    EXPECT_TRUE(o.ActiveInHierarchy());
    world.GetClock().SetTimeScale(0.0f);
    world.StepFrames(30, Frame);
    EXPECT_TRUE(o.ActiveInHierarchy()) << "scaled time stands still";
    world.GetClock().SetTimeScale(1.0f);
    world.StepFrames(12, Frame);
    EXPECT_FALSE(o.ActiveInHierarchy());

    // Released early, taken again: the old delay is gone with the old use.
    engine::SceneObject& reused = pool.Take();
    ASSERT_EQ(&reused, &o);
    world.StepFrames(40, Frame);
    EXPECT_TRUE(reused.ActiveInHierarchy());
    engine::InstancePool::Release(reused);
    engine::InstancePool::Release(reused);  // twice is once
    world.Step(Frame);
    EXPECT_EQ(pool.IdleCount(), 1u);
}

TEST_F(InstancePoolTest, OnceWarmTakingAndReleasingAllocateNothing) {
    pool.Prewarm(4);
    EXPECT_EQ(pool.IdleCount(), 4u);
    EXPECT_EQ(made, 4);
    world.StepFrames(3, Frame);
    testsupport::AllocationCounter allocations;
    for (int round = 0; round < 50; ++round) {
        engine::SceneObject& a = pool.Take();
        engine::SceneObject& b = pool.Take();
        engine::InstancePool::Release(a);
        engine::InstancePool::ReleaseAfter(b, 2.0f * Frame);
        world.StepFrames(3, Frame);
    }
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(made, 4);
}

TEST_F(InstancePoolTest, InstancesOfNoPoolOrOfAPoolThatIsGoneAreDestroyed) {
    engine::SceneObject& plain = world.Instantiate(shot);
    engine::InstancePool::Release(plain);
    world.Step(Frame);
    EXPECT_EQ(scene.RootObjects().size(), 0u) << "an object of no pool is destroyed";

    engine::SceneObject* inPlay = nullptr;
    {
        engine::InstancePool shortLived([this]() -> engine::SceneObject& { return world.Instantiate(shot); });
        shortLived.Prewarm(2);
        inPlay = &shortLived.Take();
        world.Step(Frame);
    }
    world.Step(Frame);
    EXPECT_EQ(scene.RootObjects().size(), 1u) << "the idle ones went with their pool";
    engine::InstancePool::Release(*inPlay);
    world.Step(Frame);
    EXPECT_EQ(scene.RootObjects().size(), 0u) << "the one in play goes when released";

    // Instances that went with their scene are forgotten, not handed out.
    engine::SceneObject& kept = pool.Take();
    engine::InstancePool::Release(kept);
    world.Step(Frame);
    world.UnloadScene(scene);
    engine::Scene& next = world.CreateScene("Next");
    world.AwakeScene(next);
    engine::SceneObject& fresh = pool.Take();
    EXPECT_TRUE(fresh.ActiveInHierarchy());
    EXPECT_EQ(made, 2);
}

}  // namespace

// Stocked instances wait lifeless under their holder: each comes to life at its first take, as
// a fresh one would, at the scene's root as made; none is handed out twice while in play, every
// one comes back, and no round of takes and releases within the stock makes or allocates anything.
TEST_F(InstancePoolTest, StockedInstancesComeToLifeAtTheirFirstTakeAndAreNeverHandedOutTwice) {
    shot.Root().GetTransform().SetPosition(engine::Vector3(1.0f, 2.0f, 3.0f));
    engine::SceneObject& holder = scene.CreateObject("Held");
    holder.GetTransform().SetPosition(engine::Vector3(50.0f, 0.0f, 0.0f));  // a holder's placement is not the instance's
    holder.SetActive(false);
    int stocked = 0;
    pool.Stock(6, holder.GetTransform(), [&](engine::Transform& parent) -> engine::SceneObject& {
        ++stocked;
        return world.Instantiate(shot, &parent);
    });
    EXPECT_EQ(stocked, 6);
    EXPECT_EQ(pool.IdleCount(), 6u);
    EXPECT_EQ(pool.MadeCount(), 6u);
    ASSERT_EQ(holder.Children().size(), 6u);
    for (const auto& child : holder.Children()) {
        EXPECT_EQ(child->GetComponent<UseCounter>()->creates, 0) << "nothing of a held instance runs";
    }
    world.StepFrames(2, Frame);

    std::vector<engine::SceneObject*> inPlay;
    inPlay.reserve(6);
    testsupport::AllocationCounter allocations;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 6; ++i) {
            engine::SceneObject& o = pool.Take();
            EXPECT_EQ(std::count(inPlay.begin(), inPlay.end(), &o), 0) << "handed out while in play";
            EXPECT_TRUE(o.ActiveInHierarchy());
            EXPECT_EQ(o.Parent(), nullptr) << "at the scene's root";
            const UseCounter* counter = o.GetComponent<UseCounter>();
            EXPECT_EQ(counter->creates, 1);
            EXPECT_EQ(counter->enables, round + 1);
            if (round == 0) {
                EXPECT_EQ(o.GetTransform().Position(), engine::Vector3(1.0f, 2.0f, 3.0f)) << "placed as made";
            }
            inPlay.push_back(&o);
        }
        for (engine::SceneObject* o : inPlay) engine::InstancePool::Release(*o);
        inPlay.clear();
        world.Step(Frame);
        EXPECT_EQ(pool.IdleCount(), 6u) << "every one came back";
    }
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(made, 0) << "the stock was enough";
    EXPECT_EQ(pool.MadeCount(), 6u);

    // Beyond the stock the pool makes more, as before.
    for (int i = 0; i < 7; ++i) inPlay.push_back(&pool.Take());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(pool.MadeCount(), 7u);
}
