#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/ICollisionHandler.h"
#include "engine/physics/PhysicsInternal.h"

using engine::ForceMode;
using engine::Vector3;

namespace physics_test {
namespace {

class Bodies : public PhysicsFixture {};

struct ExplosionCase {
    const char* name;
    float distance;  // from the centre along x, world units
    float radius;
    float mass;      // kilograms
    float speed;     // expected along x after one step, units/s
};

// Strength 100 in plain force mode over one 0.02 s step: speed = 100 * falloff * 0.02 / mass.
const std::array<ExplosionCase, 6> ExplosionCases{{
    {"halfway", 2.0f, 4.0f, 1.0f, 1.0f},
    {"quarter", 1.0f, 4.0f, 1.0f, 1.5f},
    {"heavier body moves less", 2.0f, 4.0f, 4.0f, 0.25f},
    {"beyond the radius", 5.0f, 4.0f, 1.0f, 0.0f},
    {"radius 0 reaches any distance in full", 50.0f, 0.0f, 1.0f, 2.0f},
    {"radius 0 near the centre", 0.5f, 0.0f, 2.0f, 1.0f},
}};

TEST_F(Bodies, ExplosionForceFallsOffLinearlyWithDistanceAndMass) {
    for (const ExplosionCase& c : ExplosionCases) {
        engine::Rigidbody& body = Ball(c.name, {c.distance, 0, 0}, c.mass);
        body.AddExplosionForce(100.0f, {0, 0, 0}, c.radius);
        world.Step(0.02f);
        EXPECT_NEAR(body.Velocity().x, c.speed, 1e-3f) << c.name;
        EXPECT_NEAR(body.Velocity().y, 0.0f, 1e-4f) << c.name;
        world.Destroy(body.Owner());
        world.Step(0.02f);
    }
}

TEST_F(Bodies, ExplosionPushIsAppliedOverOneStepOnly) {
    engine::Rigidbody& body = Ball("Ball", {0, 0, 2});
    body.AddExplosionForce(100.0f, {0, 0, 0}, 4.0f);
    world.StepFrames(5, 0.02f);
    EXPECT_NEAR(body.Velocity().z, 1.0f, 1e-3f);
    // Drifted for five steps at that speed (the push came in the first).
    EXPECT_NEAR(body.Position().z, 2.0f + 5 * 0.02f * 1.0f, 1e-3f);
}

TEST_F(Bodies, ForceModesReadTheirVectorsDifferently) {
    struct Case {
        ForceMode mode;
        float speed;  // of a 2 kg body pushed with 10 along x, after one step
    };
    const std::array<Case, 4> cases{{{ForceMode::Force, 0.1f},
                                      {ForceMode::Acceleration, 0.2f},
                                      {ForceMode::Impulse, 5.0f},
                                      {ForceMode::VelocityChange, 10.0f}}};
    for (const Case& c : cases) {
        engine::Rigidbody& body = Ball("Ball", {0, 0, 0}, 2.0f);
        body.AddForce({10, 0, 0}, c.mode);
        world.Step(0.02f);
        EXPECT_NEAR(body.Velocity().x, c.speed, 1e-3f) << static_cast<int>(c.mode);
        world.Destroy(body.Owner());
        world.Step(0.02f);
    }
}

TEST_F(Bodies, KinematicBodyStaysPutUnderForcesAndGravity) {
    engine::Rigidbody& kinematic = Ball("Kinematic", {0, 5, 0}, 1.0f, true);
    kinematic.SetIsKinematic(true);
    engine::Rigidbody& loose = Ball("Loose", {5, 5, 0}, 1.0f, true);
    for (engine::Rigidbody* body : {&kinematic, &loose}) {
        body->AddForce({0, 500, 0}, ForceMode::Impulse);
        body->AddExplosionForce(1000.0f, body->Position() + Vector3(1, 0, 0), 10.0f);
    }
    world.StepFrames(50, 0.02f);
    EXPECT_EQ(kinematic.GetTransform().Position(), Vector3(0, 5, 0));
    EXPECT_GT(glm::length(loose.GetTransform().Position() - Vector3(5, 5, 0)), 1.0f);

    // Set loose, gravity takes it.
    kinematic.SetIsKinematic(false);
    world.StepFrames(25, 0.02f);
    EXPECT_LT(kinematic.GetTransform().Position().y, 4.0f);
}

TEST_F(Bodies, FallingBodyComesToRestOnAStaticBox) {
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    engine::Rigidbody& ball = Ball("Ball", {0, 5, 0}, 1.0f, true);
    world.StepFrames(25, 0.02f);
    EXPECT_LT(ball.GetTransform().Position().y, 4.0f);  // it fell ...
    world.StepFrames(150, 0.02f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.05f);  // ... and lies on the top face
    EXPECT_LT(glm::length(ball.Velocity()), 0.05f);
}

TEST_F(Bodies, ABodyThatLeavesAndComesBackFallsAsItDidTheFirstTime) {
    // Leaving keeps its actor for the next body; one made from it must be as good as new.
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    engine::Rigidbody& ball = Ball("Ball", {0, 6, 0}, 1.0f, true);
    engine::SceneObject& crate = scene.CreateObject("Crate");
    crate.GetTransform().SetPosition({3, 6, 0});
    crate.AddComponent<engine::BoxCollider>().SetSize({1, 2, 1});
    crate.AddComponent<engine::Rigidbody>();
    std::vector<Vector3> first, again;
    for (std::vector<Vector3>* path : {&first, &again}) {
        for (int i = 0; i < 60; ++i) {
            world.Step(0.02f);
            path->push_back(ball.GetTransform().Position());
            path->push_back(crate.GetTransform().Position());
        }
        // Both leave and start over where they began. (The crate's box, added before its body,
        // had an actor of its own until the body took it in: that one is kept too.)
        const std::size_t kept = Physics().Engine().spareActors.size();
        crate.SetActive(false);
        ball.Owner().SetActive(false);
        EXPECT_EQ(Physics().Engine().spareActors.size(), kept + 2);
        crate.GetTransform().SetPositionAndRotation({3, 6, 0}, engine::Quaternion(1, 0, 0, 0));
        ball.GetTransform().SetPositionAndRotation({0, 6, 0}, engine::Quaternion(1, 0, 0, 0));
        for (engine::Rigidbody* body : {&ball, crate.GetComponent<engine::Rigidbody>()}) {
            body->SetVelocity(Vector3(0.0f));
            body->SetAngularVelocity(Vector3(0.0f));
        }
        ball.Owner().SetActive(true);
        crate.SetActive(true);
        EXPECT_EQ(Physics().Engine().spareActors.size(), kept) << "both came back on kept actors";
    }
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(glm::length(first[i] - again[i]), 0.0f, 1e-4f) << "sample " << i;
    }
    EXPECT_NEAR(first.back().y, 1.5f, 0.05f) << "the crate stands on the floor";
}

TEST_F(Bodies, TimeScaleZeroStopsTheSimulation) {
    engine::Rigidbody& ball = Ball("Ball", {0, 5, 0}, 1.0f, true);
    world.GetClock().SetTimeScale(0.0f);
    world.StepFrames(10, 0.02f);
    EXPECT_EQ(Physics().StepCount(), 0);
    EXPECT_EQ(ball.GetTransform().Position(), Vector3(0, 5, 0));
}

TEST_F(Bodies, ChildCollidersMoveWithTheirBody) {
    Box("Floor", {0, 0, 0}, {10, 1, 10});
    engine::SceneObject& crate = scene.CreateObject("Crate");
    crate.GetTransform().SetPosition({0, 3, 0});
    engine::SceneObject& part = crate.CreateChild("Part");
    part.GetTransform().SetLocalPosition({0, -1, 0});
    part.AddComponent<engine::BoxCollider>();
    crate.AddComponent<engine::Rigidbody>();  // added after its collider: takes it over
    world.StepFrames(100, 0.02f);
    // The part's box rests on the floor, so the body's origin is one unit above it.
    EXPECT_NEAR(part.GetTransform().Position().y, 1.0f, 0.05f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 2.0f, 0.05f);
    EXPECT_EQ(Physics().ColliderCount(), 2);
}

TEST_F(Bodies, KinematicMovePositionPushesDynamicBodies) {
    engine::Rigidbody& pusher = Ball("Pusher", {0, 0, 0});
    pusher.SetIsKinematic(true);
    engine::Rigidbody& ball = Ball("Ball", {1.05f, 0, 0});
    for (int i = 1; i <= 10; ++i) {
        pusher.MovePosition({0.05f * static_cast<float>(i), 0, 0});
        world.Step(0.02f);
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 0.5f, 1e-5f);
    EXPECT_GT(ball.GetTransform().Position().x, 1.4f);
}

// --- Collision callbacks --------------------------------------------------------------------

class CollisionRecorder : public engine::Component, public engine::ICollisionHandler {
    LONGSHOT_COMPONENT(CollisionRecorder)
public:
    std::vector<engine::Collision> hits;
    bool destroyOwnerOnHit = false;
    void OnCollisionEnter(const engine::Collision& collision) override {
        hits.push_back(collision);
        if (destroyOwnerOnHit) {
            Owner().SetActive(false);
            GetWorld().Destroy(Owner());
        }
    }
};

class Collisions : public PhysicsFixture {
protected:
    engine::BoxCollider* floor = nullptr;
    CollisionRecorder* floorRecorder = nullptr;
    engine::Rigidbody* ball = nullptr;
    engine::SphereCollider* shell = nullptr;
    CollisionRecorder* ballRecorder = nullptr;
    CollisionRecorder* shellRecorder = nullptr;

    // A floor, and a ball body whose collider sits on a child object.
    void SetUp() override {
        PhysicsFixture::SetUp();
        floor = &Box("Floor", {0, 0, 0}, {10, 1, 10});
        floorRecorder = &floor->Owner().AddComponent<CollisionRecorder>();
        engine::SceneObject& root = scene.CreateObject("Ball");
        root.GetTransform().SetPosition({0, 3, 0});
        ball = &root.AddComponent<engine::Rigidbody>();
        ballRecorder = &root.AddComponent<CollisionRecorder>();
        engine::SceneObject& child = root.CreateChild("Shell");
        shell = &child.AddComponent<engine::SphereCollider>();
        shellRecorder = &child.AddComponent<CollisionRecorder>();
    }
};

TEST_F(Collisions, TouchingIsToldOncePerContactStartToBothSidesAndTheBody) {
    world.StepFrames(150, 0.02f);  // falls, lands, rests
    ASSERT_EQ(floorRecorder->hits.size(), 1u);
    ASSERT_EQ(shellRecorder->hits.size(), 1u);
    ASSERT_EQ(ballRecorder->hits.size(), 1u);

    const engine::Collision& onFloor = floorRecorder->hits[0];
    EXPECT_EQ(onFloor.collider, shell);
    EXPECT_EQ(onFloor.rigidbody, ball);
    EXPECT_EQ(onFloor.transform, &ball->GetTransform());
    EXPECT_EQ(onFloor.thisCollider, floor);
    EXPECT_LT(onFloor.normal.y, -0.9f);  // from the ball above down towards the floor
    EXPECT_LT(onFloor.relativeVelocity.y, -3.0f);  // the ball came down at some speed
    EXPECT_NEAR(onFloor.point.y, 0.5f, 0.05f);

    const engine::Collision& onShell = shellRecorder->hits[0];
    EXPECT_EQ(onShell.collider, floor);
    EXPECT_EQ(onShell.rigidbody, nullptr);
    EXPECT_GT(onShell.normal.y, 0.9f);
    EXPECT_GT(onShell.relativeVelocity.y, 3.0f);
    EXPECT_EQ(ballRecorder->hits[0].collider, floor);

    // Thrown up, apart, and down again: a second start of contact.
    ball->SetVelocity({0, 6, 0});
    world.StepFrames(150, 0.02f);
    EXPECT_EQ(floorRecorder->hits.size(), 2u);
    EXPECT_EQ(shellRecorder->hits.size(), 2u);
    EXPECT_EQ(ballRecorder->hits.size(), 2u);
}

// Appends its object's name to a shared log on every contact start.
class ContactOrderLog : public engine::Component, public engine::ICollisionHandler {
    LONGSHOT_COMPONENT(ContactOrderLog)
public:
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const engine::Collision&) override { log->push_back(Owner().Name()); }
};

class ContactOrder : public PhysicsFixture {};

TEST_F(ContactOrder, ContactsStartingInOneStepAreToldInTheOrderTheCollidersWereMade) {
    // Memory freed just before lets the allocator hand out the colliders below at addresses
    // in no particular order (the plain allocator reuses it; the sanitizer's holds freed
    // memory back, so there the order of making alone differs from the addresses); the
    // callbacks must follow the order the colliders were made in anyway.
    for (int i = 0; i < 24; ++i) Box("Spacer" + std::to_string(i), {0, 100.0f + 3.0f * static_cast<float>(i), 0});
    world.Step(0.02f);
    for (const auto& root : scene.RootObjects()) world.Destroy(*root);
    world.Step(0.02f);

    std::vector<std::string> log;
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        const std::string n = std::to_string(i);
        // Each ball already overlaps its own floor, so all six contacts start in the first
        // step. Of each pair the one made first is told first: the ball in even pairs, the
        // floor in odd ones (allocators tend to keep objects of one size together, so this
        // order is one addresses cannot give).
        const auto ball = [&] {
            Ball("Ball" + n, {x, 0.9f, 0}).Owner().AddComponent<ContactOrderLog>().log = &log;
            expected.push_back("Ball" + n);
        };
        const auto floorBox = [&] {
            Box("Floor" + n, {x, 0, 0}).Owner().AddComponent<ContactOrderLog>().log = &log;
            expected.push_back("Floor" + n);
        };
        if (i % 2 == 0) {
            ball();
            floorBox();
        } else {
            floorBox();
            ball();
        }
    }
    world.Step(0.02f);
    EXPECT_EQ(log, expected);
}

TEST_F(Collisions, TriggersAndDisabledHandlersAreNotTold) {
    floor->SetIsTrigger(true);
    world.StepFrames(60, 0.02f);
    EXPECT_TRUE(floorRecorder->hits.empty());
    EXPECT_LT(ball->GetTransform().Position().y, 0.0f);  // fell straight through

    floor->SetIsTrigger(false);
    ball->GetTransform().SetPosition({0, 3, 0});
    ball->SetVelocity({0, 0, 0});
    shellRecorder->SetEnabled(false);
    world.StepFrames(100, 0.02f);
    EXPECT_EQ(floorRecorder->hits.size(), 1u);
    EXPECT_TRUE(shellRecorder->hits.empty());
}

TEST_F(Collisions, HandlerMayDeactivateAndDestroyItsObject) {
    shellRecorder->destroyOwnerOnHit = true;
    world.StepFrames(100, 0.02f);
    EXPECT_EQ(floorRecorder->hits.size(), 1u);
    EXPECT_EQ(scene.Find("Ball/Shell"), nullptr);
    // The body lost its only collider and falls on through the floor.
    EXPECT_EQ(Physics().ColliderCount(), 1);
    world.StepFrames(50, 0.02f);
    EXPECT_LT(ball->GetTransform().Position().y, 0.0f);
}

TEST_F(Collisions, DestroyingTheBodyInTheMiddleOfContactsIsClean) {
    world.StepFrames(100, 0.02f);
    ASSERT_EQ(floorRecorder->hits.size(), 1u);
    world.Destroy(ball->Owner());
    world.Step(0.02f);
    EXPECT_EQ(Physics().BodyCount(), 0);
    EXPECT_EQ(Physics().ColliderCount(), 1);
    world.StepFrames(10, 0.02f);
    EXPECT_EQ(floorRecorder->hits.size(), 1u);
}

// --- Settling -----------------------------------------------------------------------------

TEST_F(Collisions, ARestingBodyThatSleepsAndWakesIsNotToldItsContactAgain) {
    world.StepFrames(300, 0.02f);  // lands, rests, falls asleep
    ASSERT_TRUE(ball->IsSleeping()) << "a body at rest goes to sleep within a few seconds";
    ASSERT_EQ(floorRecorder->hits.size(), 1u);
    world.StepFrames(50, 0.02f);  // asleep: the contact is carried over, not read again
    ball->WakeUp();
    world.StepFrames(5, 0.02f);
    EXPECT_EQ(floorRecorder->hits.size(), 1u) << "still the same contact";
    EXPECT_EQ(ballRecorder->hits.size(), 1u);
    // Lifted off and dropped again: a new contact.
    ball->GetTransform().SetPosition({0, 3, 0});
    world.StepFrames(100, 0.02f);
    EXPECT_EQ(floorRecorder->hits.size(), 2u);
}

TEST_F(Bodies, BodiesFallenBelowTheFallLimitAreSwitchedOff) {
    Physics().SetFallLimit(-20.0f);
    engine::Rigidbody& falling = Ball("Falling", {0, 0, 0}, 1.0f, true);
    engine::Rigidbody& floating = Ball("Floating", {5, 0, 0}, 1.0f, false);
    world.StepFrames(50, 0.02f);  // 1 s: about 4.9 units down
    EXPECT_TRUE(falling.Owner().ActiveSelf());
    world.StepFrames(100, 0.02f);  // 3 s: about 44 units down
    EXPECT_FALSE(falling.Owner().ActiveSelf());
    EXPECT_EQ(falling.Actor(), nullptr) << "out of the simulation";
    EXPECT_TRUE(floating.Owner().ActiveSelf());
}

TEST_F(Bodies, AQueryOnlyColliderStopsRaysButNotBodies) {
    engine::BoxCollider& outline = Box("Outline", {0, 0, 0}, {4, 4, 4});
    outline.SetQueryOnly(true);
    engine::Rigidbody& inside = Ball("Inside", {0, 3, 0}, 1.0f, true);
    world.StepFrames(60, 0.02f);
    EXPECT_LT(inside.Position().y, -2.0f) << "fell through the outline";
    const auto hit = Physics().Raycast(Along({0, 0, -10}, {0, 0, 1}), 100.0f, engine::PhysicsLayers::AllLayers,
                                       engine::QueryTriggers::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &outline);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-3f);
}


TEST_F(Collisions, AFastSmallBodyMeetsAThinWallInsteadOfPassingIt) {
    // A bullet: 5 cm across at 150 units per second covers 3 units a step, far more than the
    // 10 cm wall 6 units ahead is thick.
    engine::BoxCollider& wall = Box("Wall", {0.0f, 3.0f, 6.0f}, {2.0f, 2.0f, 0.1f});
    auto& wallRecorder = wall.Owner().AddComponent<CollisionRecorder>();
    shell->SetRadius(0.05f);
    ball->SetUseGravity(false);
    ball->SetMass(0.02f);
    ball->SetVelocity({0.0f, 0.0f, 150.0f});
    world.StepFrames(10, engine::Clock::FixedDeltaTime);
    EXPECT_LT(ball->Position().z, 6.0f) << "it did not pass through";
    ASSERT_EQ(wallRecorder.hits.size(), 1u) << "the wall was told of the touch";
    EXPECT_EQ(wallRecorder.hits.front().collider, shell);
    EXPECT_EQ(shellRecorder->hits.size(), 1u);
}

TEST_F(Collisions, ABodyAsleepForASecondSettlesAndWakesWhenPushedOrHit) {
    ball->SetDrag(3.0f);  // stops rolling soon after a push
    ball->SetAngularDrag(3.0f);
    world.StepFrames(300, 0.02f);  // lands, rests, sleeps, settles
    ASSERT_TRUE(ball->IsSleeping());
    EXPECT_EQ(Physics().SettledBodyCount(), 1);
    EXPECT_FALSE(ball->IsKinematic()) << "still a moving body to its users";
    const engine::Vector3 rest = ball->Position();

    // Pushed: awake and moving at once.
    ball->AddExplosionForce(500.0f, rest - engine::Vector3(1, 0, 0), 5.0f);
    EXPECT_EQ(Physics().SettledBodyCount(), 0);
    world.StepFrames(1, 0.02f);
    EXPECT_GT(ball->Velocity().x, 1.0f);

    // Settled again, then hit by another body falling on it: woken, knocked aside.
    world.StepFrames(400, 0.02f);
    ASSERT_EQ(Physics().SettledBodyCount(), 1);
    const engine::Vector3 settled = ball->Position();
    engine::Rigidbody& rock = Ball("Rock", settled + engine::Vector3(0.3f, 3.0f, 0.0f), 5.0f, true);
    world.StepFrames(40, 0.02f);  // about 2.6 units of fall: the rock has reached the ball
    EXPECT_EQ(Physics().SettledBodyCount(), 0) << "the hit woke the settled ball";
    EXPECT_FALSE(ball->IsSleeping());
    world.StepFrames(60, 0.02f);
    EXPECT_GT(rock.Position().y, 0.95f) << "the rock lies on the floor or the ball, not in them";
}

// A settled body stands in the world as a static one and, like a static collider, is visited
// by a step only once something moved it: by hand, by MovePosition, or by leaving the body.
TEST_F(Collisions, ASettledBodyLeavesTheStepsBodyLoopUntilMoved) {
    ball->SetDrag(3.0f);
    ball->SetAngularDrag(3.0f);
    world.StepFrames(300, 0.02f);
    ASSERT_EQ(Physics().SettledBodyCount(), 1);
    EXPECT_TRUE(Physics().Engine().bodies.empty()) << "a settled body is not visited each step";

    // Moved by hand: awake after the next step, found where it was put, falling.
    ball->GetTransform().SetPosition({3, 4, 0});
    world.Step(0.02f);
    EXPECT_EQ(Physics().SettledBodyCount(), 0);
    EXPECT_EQ(Physics().Engine().bodies.size(), 1u);
    auto hit = Physics().Raycast(Along({3, 10, 0}, {0, -1, 0}), 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, shell);
    EXPECT_NEAR(hit->point.y, 4.5f, 0.02f);  // a radius above its centre, 4 mm fallen
    world.StepFrames(400, 0.02f);
    ASSERT_EQ(Physics().SettledBodyCount(), 1);
    EXPECT_NEAR(ball->Position().x, 3.0f, 0.05f);
    EXPECT_NEAR(ball->Position().y, 1.0f, 0.05f);

    // Moved with MovePosition: awake at once, there after the step.
    ball->MovePosition({-3, 1, 0});
    EXPECT_EQ(Physics().SettledBodyCount(), 0);
    world.Step(0.02f);
    EXPECT_NEAR(ball->Position().x, -3.0f, 1e-3f);
    world.StepFrames(400, 0.02f);
    ASSERT_EQ(Physics().SettledBodyCount(), 1);

    // The body switched off while settled: its collider stays as a static one that follows
    // the object; the body's own watch is gone with it.
    ball->SetEnabled(false);
    EXPECT_EQ(Physics().SettledBodyCount(), 0);
    ball->GetTransform().SetPosition({0, 6, 4});
    world.Step(0.02f);
    auto moved = Physics().Raycast(Along({0, 10, 4}, {0, -1, 0}), 20.0f);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->collider, shell);
    EXPECT_NEAR(moved->point.y, 6.5f, 1e-3f);
    world.Destroy(ball->Owner());
    world.StepFrames(2, 0.02f);
    EXPECT_EQ(Physics().ColliderCount(), 1);  // the floor
}

// Each collider knows how many touching pairs it is in, so that one leaving the world while it
// touches nothing skips the pass over every pair; the counts must follow every way a pair ends.
TEST_F(Collisions, TouchingCountsFollowContactsBeginningAndEndingAndCollidersLeaving) {
    std::vector<engine::BoxCollider*> props;
    for (int i = 0; i < 50; ++i) props.push_back(&Box("Prop" + std::to_string(i), {20.0f + static_cast<float>(i) * 2.0f, 0, 0}));
    world.StepFrames(150, 0.02f);  // the ball lands and rests on the floor
    ASSERT_EQ(shellRecorder->hits.size(), 1u);
    EXPECT_EQ(shell->State().touchingPairs, 1);
    EXPECT_EQ(floor->State().touchingPairs, 1);
    EXPECT_EQ(props[0]->State().touchingPairs, 0);

    // Props that touch nothing leave: the contact stays, and is not told again.
    for (int i = 0; i < 50; i += 2) world.Destroy(props[static_cast<std::size_t>(i)]->Owner());
    for (int i = 1; i < 50; i += 2) props[static_cast<std::size_t>(i)]->SetEnabled(false);
    world.StepFrames(5, 0.02f);
    EXPECT_EQ(shell->State().touchingPairs, 1);
    EXPECT_EQ(shellRecorder->hits.size(), 1u);

    // A second ball dropped beside the first: both touch the floor, the floor is in two pairs.
    engine::Rigidbody& other = Ball("Other", {3, 3, 0}, 1.0f, true);
    world.StepFrames(150, 0.02f);
    EXPECT_EQ(floor->State().touchingPairs, 2);
    EXPECT_EQ(other.Owner().GetComponent<engine::SphereCollider>()->State().touchingPairs, 1);

    // The floor leaves while touching: both balls' pairs go with it and they fall.
    floor->SetEnabled(false);
    EXPECT_EQ(shell->State().touchingPairs, 0);
    EXPECT_EQ(other.Owner().GetComponent<engine::SphereCollider>()->State().touchingPairs, 0);
    EXPECT_EQ(floor->State().touchingPairs, 0);
    ball->WakeUp();  // resting bodies are not woken by their support leaving
    other.WakeUp();
    world.StepFrames(10, 0.02f);
    EXPECT_LT(ball->Position().y, 0.9f);
    // Back: each ball lands again, a new contact each.
    floor->SetEnabled(true);
    ball->GetTransform().SetPosition({0, 3, 0});
    other.GetTransform().SetPosition({3, 3, 0});
    world.StepFrames(150, 0.02f);
    EXPECT_EQ(floor->State().touchingPairs, 2);
    EXPECT_EQ(shell->State().touchingPairs, 1);
    EXPECT_EQ(shellRecorder->hits.size(), 2u);
}

}  // namespace
// A crate on the floor with a lid on it, both bodies, away from the ball.
struct Stack {
    engine::Rigidbody* crate = nullptr;
    engine::Rigidbody* lid = nullptr;
    CollisionRecorder* lidRecorder = nullptr;
};

Stack MakeStack(engine::Scene& scene) {
    Stack stack;
    const auto body = [&scene](const char* name, float y) {
        engine::SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition({3.0f, y, 3.0f});
        o.AddComponent<engine::BoxCollider>();
        auto& rb = o.AddComponent<engine::Rigidbody>();
        rb.SetMass(2.0f);
        return &rb;
    };
    stack.crate = body("Crate", 1.0f);
    stack.lid = body("Lid", 2.0f);
    stack.lidRecorder = &stack.lid->Owner().AddComponent<CollisionRecorder>();
    return stack;
}

// Settled bodies stand as static colliders. A resting body pushed from below must not be
// stopped dead by a settled one lying on it, so what touches it wakes with it; and a settled
// pair woken without moving apart is the same contact, not a new one.
TEST_F(Collisions, APushedSettledBodyWakesWhatLiesOnItAndOldContactsAreNotToldAgain) {
    const Stack stack = MakeStack(scene);
    world.StepFrames(300, 0.02f);
    ASSERT_EQ(Physics().SettledBodyCount(), 3) << "ball, crate and lid at rest";
    const std::size_t lidContacts = stack.lidRecorder->hits.size();
    ASSERT_GE(lidContacts, 1u);
    const auto* lidBox = stack.lid->Owner().GetComponent<engine::BoxCollider>();
    EXPECT_EQ(lidBox->State().touchingPairs, 1) << "the lid touches the crate only";

    // Woken where it lies, with the crate under it: the contact goes on, untold.
    stack.lid->WakeUp();
    EXPECT_EQ(Physics().SettledBodyCount(), 1) << "the lid and the crate it lies on are awake";
    world.StepFrames(5, 0.02f);
    EXPECT_EQ(stack.lidRecorder->hits.size(), lidContacts);
    EXPECT_EQ(lidBox->State().touchingPairs, 1);
    world.StepFrames(300, 0.02f);
    ASSERT_EQ(Physics().SettledBodyCount(), 3);

    // The crate thrown up: the lid wakes at once and goes up with it.
    const float lidAt = stack.lid->Position().y;
    stack.crate->AddForce({0.0f, 5.0f, 0.0f}, engine::ForceMode::VelocityChange);
    EXPECT_EQ(Physics().SettledBodyCount(), 1) << "only the ball still stands";
    world.Step(0.02f);
    // Crate and lid weigh the same: they share the throw (a lid left standing would stop it).
    EXPECT_GT(stack.crate->Velocity().y, 1.5f) << "not stopped under the lid";
    world.StepFrames(10, 0.02f);
    EXPECT_GT(stack.lid->Position().y, lidAt + 0.2f);
    EXPECT_EQ(Physics().ColliderCount(), 4);
}

// A body still crawling long after it was set going comes to rest within seconds rather than
// creeping on; one set going again starts afresh.
TEST_F(Collisions, ABodyStillCrawlingSecondsAfterItWasSetGoingSettles) {
    engine::Rigidbody& crawler = Ball("Crawler", {-4.0f, 1.0f, -3.0f});
    crawler.SetDrag(0.0f);
    crawler.SetVelocity({0.5f, 0.0f, 0.0f});  // no gravity: it glides at 0.5 units/s
    world.StepFrames(100, 0.02f);  // two seconds
    EXPECT_FALSE(crawler.IsSleeping()) << "a glide this fast is motion at first";
    EXPECT_NEAR(crawler.Velocity().x, 0.5f, 0.01f);
    world.StepFrames(100, 0.02f);  // four seconds
    EXPECT_TRUE(crawler.IsSleeping()) << "and a crawl once it has gone on for seconds";
    const float stoppedAt = crawler.Position().x;
    world.StepFrames(50, 0.02f);
    EXPECT_FLOAT_EQ(crawler.Position().x, stoppedAt);

    crawler.SetVelocity({0.5f, 0.0f, 0.0f});
    world.StepFrames(100, 0.02f);
    EXPECT_FALSE(crawler.IsSleeping()) << "set going again, it glides for seconds again";
    EXPECT_GT(crawler.Position().x, stoppedAt + 0.9f);
}

}  // namespace physics_test
