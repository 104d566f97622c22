/*
 * Checks that the physics pass timings are off by default, leave the simulated motion unchanged
 * and agree with one another. The first test drops a ball in the fixture's world with timing on,
 * rebuilds the scene in a second world with timing off and compares the final positions. The
 * second turns timing on and off in one world and sets the pass totals against Bullet's own time
 * and a wall clock.
 */
#include <chrono>

#include "PhysicsFixture.h"

namespace {

using physics_test::PhysicsFixture;

class PassTiming : public PhysicsFixture {};

double PassTotal(const engine::PhysicsWorld::PassSeconds& p) {
    return p.syncIn + p.simulate + p.sweeps + p.syncOut + p.contacts;
}

// The same steps give the same motion whether or not their passes are timed.
TEST_F(PassTiming, TimingChangesNothingTheStepsDo) {
    engine::Rigidbody& timed = Ball("Timed", {0, 5, 0}, 1.0f, true);
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Physics().SetLibraryTiming(true);
    world.StepFrames(60, 0.02f);
    const engine::Vector3 withTiming = timed.GetTransform().Position();

    // The scene is rebuilt to match the fixture's one, as the positions are compared for exact
    // equality after the same 60 steps.
    engine::World other;
    engine::Scene& otherScene = other.CreateScene("Q");
    other.AwakeScene(otherScene);
    engine::SceneObject& ball = otherScene.CreateObject("Untimed");
    ball.GetTransform().SetPosition({0, 5, 0});
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    auto& body = ball.AddComponent<engine::Rigidbody>();
    body.SetMass(1.0f);
    body.SetUseGravity(true);
    engine::SceneObject& floor = otherScene.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().SetSize({10, 1, 10});
    other.StepFrames(60, 0.02f);

    EXPECT_EQ(ball.GetTransform().Position(), withTiming);
    EXPECT_EQ(other.GetModule<engine::PhysicsWorld>().PassTimes().simulate, 0.0) << "off, nothing is timed";
}

TEST_F(PassTiming, PassesAddUpToAtMostTheStepsAndHoldBulletsOwnStep) {
    Ball("Ball", {0, 5, 0}, 1.0f, true);
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    world.StepFrames(5, 0.02f);
    EXPECT_EQ(PassTotal(Physics().PassTimes()), 0.0) << "timing is off by default";

    Physics().SetLibraryTiming(true);
    // The totals were still zero here, so they cover just the 30 frames this clock brackets.
    const auto start = std::chrono::steady_clock::now();
    world.StepFrames(30, 0.02f);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const engine::PhysicsWorld::PassSeconds& passes = Physics().PassTimes();
    // Bullet's step is timed inside the simulate pass, and the passes inside the frames.
    EXPECT_GE(passes.simulate, Physics().LibrarySeconds());
    EXPECT_GT(Physics().LibrarySeconds(), 0.0);
    EXPECT_LE(PassTotal(passes), wall);

    Physics().SetLibraryTiming(false);
    // The sum is taken as a plain number before the next frames run, so it stays fixed whatever
    // they do to the totals.
    const double before = PassTotal(passes);
    world.StepFrames(10, 0.02f);
    EXPECT_EQ(PassTotal(Physics().PassTimes()), before) << "off again, the totals stay";
}

}  // namespace
