/*
 * Checks what raycasts and sphere overlaps report: the nearest hit, layer and trigger filters,
 * buffer limits and exact shapes. Further tests follow colliders through being disabled, moved,
 * destroyed or unloaded with their scene. Activation and layer changes are queried straight away,
 * while moved transforms are queried after a world step, which carries them into the simulation.
 * Expected distances follow from the shapes: a unit box centred at z 5 is hit from the origin at
 * 4.5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

using engine::Collider;
using engine::PhysicsLayers;
using engine::QueryTriggers;
using engine::Vector3;

namespace physics_test {
namespace {

class Queries : public PhysicsFixture {};

TEST_F(Queries, RayReportsTheNearestHitWhateverTheOrderOfCreation) {
    // Created from far to near, so a query that returned the first box made would answer "Far".
    Box("Far", {0, 0, 15});
    Box("Middle", {0, 0, 10});
    Box("Near", {0, 0, 5});

    auto hit = Physics().Raycast(Along({0, 0, 0}, {0, 0, 1}), 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Owner().Name(), "Near");
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    // The normal points back at the ray's origin, out of the face that was hit.
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    // From between the boxes the ray meets the next one; too short a ray meets nothing.
    auto next = Physics().Raycast(Along({0, 0, 7}, {0, 0, 1}), 100.0f);
    // The ray starts at z 7, between Near, which ends at 5.5, and Middle, which begins at 9.5.
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->collider->Owner().Name(), "Middle");
    // Near's face is at 4.5, so a length of 4 stops short of it. The next ray points away from all
    // three boxes.
    EXPECT_FALSE(Physics().Raycast(Along({0, 0, 0}, {0, 0, 1}), 4.0f).has_value());
    EXPECT_FALSE(Physics().Raycast(Along({0, 0, 0}, {0, 0, -1}), 100.0f).has_value());
}

TEST_F(Queries, RayPassesLayersOutsideTheMaskAndTriggersWhenAsked) {
    PhysicsLayers::SetName(8, "Building");
    PhysicsLayers::SetName(9, "Ignored");
    // The three stand in a row at z 3, 6 and 9, so whatever the filters let through first is the
    // one reported, and the name alone tells which filter worked.
    Box("OnIgnored", {0, 0, 3}, Vector3(1.0f), 9);
    Box("Trigger", {0, 0, 6}).SetIsTrigger(true);
    Box("Wall", {0, 0, 9}, Vector3(1.0f), 8);
    const engine::Ray ray = Along({0, 0, 0}, {0, 0, 1});
    const int shotMask = PhysicsLayers::GetMask({"Default", "Building"});

    struct Case {
        int mask;
        QueryTriggers triggers;
        bool globalHitsTriggers;
        const char* expected;
    };
    // The first two cases set the global switch against the explicit choice, so they pass only if
    // the explicit one wins. The next two leave the choice to the switch and flip it. The last two
    // let the ignored layer in, and its box is then the nearest.
    const std::array<Case, 6> cases{{
        {shotMask, QueryTriggers::Ignore, true, "Wall"},
        {shotMask, QueryTriggers::Collide, false, "Trigger"},
        {shotMask, QueryTriggers::UseGlobal, true, "Trigger"},
        {shotMask, QueryTriggers::UseGlobal, false, "Wall"},
        {PhysicsLayers::AllLayers, QueryTriggers::Ignore, true, "OnIgnored"},
        {PhysicsLayers::GetMask({"Ignored"}), QueryTriggers::Collide, true, "OnIgnored"},
    }};
    for (const Case& c : cases) {
        Physics().SetQueriesHitTriggers(c.globalHitsTriggers);
        auto hit = Physics().Raycast(ray, 100.0f, c.mask, c.triggers);
        ASSERT_TRUE(hit.has_value()) << c.expected;
        EXPECT_EQ(hit->collider->Owner().Name(), c.expected);
    }
    // An unknown name adds no bit, so this mask is 0 and matches no layer.
    EXPECT_FALSE(Physics().Raycast(ray, 100.0f, PhysicsLayers::GetMask({"NoSuchLayer"})).has_value());
}

TEST_F(Queries, HitTransformIsTheBodysWhenTheColliderBelongsToOne) {
    engine::SceneObject& agent = scene.CreateObject("Agent");
    agent.GetTransform().SetPosition({0, 0, 10});
    // The body sits on the parent and the collider on the child, so the collider has to find its
    // body further up the hierarchy.
    auto& body = agent.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    engine::SceneObject& head = agent.CreateChild("Head");
    head.GetTransform().SetLocalPosition({0, 2, 0});
    auto& headCollider = head.AddComponent<engine::SphereCollider>();
    Box("Crate", {3, 0, 10});

    auto hit = Physics().Raycast(Along({0, 2, 0}, {0, 0, 1}), 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &headCollider);
    EXPECT_EQ(hit->rigidbody, &body);
    // A hit on the head leads to the agent, the object that carries the body. The collider itself
    // is still the head's.
    EXPECT_EQ(hit->transform, &agent.GetTransform());
    EXPECT_EQ(headCollider.AttachedRigidbody(), &body);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);

    auto crate = Physics().Raycast(Along({3, 0, 0}, {0, 0, 1}), 100.0f);
    ASSERT_TRUE(crate.has_value());
    // Without a body the rigidbody is null, and the transform falls back to the collider's own.
    // Code that reads a hit must allow for the null.
    EXPECT_EQ(crate->rigidbody, nullptr);
    EXPECT_EQ(crate->transform, &crate->collider->GetTransform());
}

TEST_F(Queries, OverlapCountIsCappedAtTheBufferAndEachColliderComesOnce) {
    // Centres run from x 0 to 2.7, all well within 5 of the query's centre. Outside, at x 20, is
    // far beyond it.
    for (int i = 0; i < 10; ++i) Sphere("S" + std::to_string(i), {static_cast<float>(i) * 0.3f, 0, 0}, 0.2f);
    Sphere("Outside", {20, 0, 0});

    std::array<Collider*, 32> buffer{};
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({1.5f, 0, 0}, 5.0f, buffer.data(), 32), 10);
    // A set drops repeats, so ten distinct pointers mean that no collider was written twice.
    std::set<Collider*> distinct(buffer.begin(), buffer.begin() + 10);
    EXPECT_EQ(distinct.size(), 10u);

    // Cleared first, so that a slot still null afterwards is known to be unwritten.
    buffer.fill(nullptr);
    // The return value is the number written, not the number found: 4 here, although ten overlap.
    // A capacity of 0 gives 0.
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({1.5f, 0, 0}, 5.0f, buffer.data(), 4), 4);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 4, [](Collider* c) { return c != nullptr; }));
    EXPECT_EQ(buffer[4], nullptr);  // nothing written past the buffer it was given
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({1.5f, 0, 0}, 5.0f, buffer.data(), 0), 0);
}

TEST_F(Queries, OverlapTestsShapesExactlyNotTheirBoxes) {
    // Each shape's bounding box reaches into the sphere; the shape itself does not.
    Box("BoxCorner", {1.3f, 1.3f, 0});                  // corner at distance 1.13
    // The centre is 1.73 away, less the radius of 0.6. The ball's bounding box has a corner at
    // (0.4, 0.4, 0.4), only 0.69 away, so a test against boxes would count it.
    Sphere("Ball", {1.0f, 1.0f, 1.0f}, 0.6f);           // surface at distance 1.13
    engine::SceneObject& tilted = scene.CreateObject("Tilted");
    tilted.GetTransform().SetPosition({0, 0, -1.9f});
    tilted.GetTransform().SetEulerAngles({0, 45, 0});   // its nearest edge 1.19 away
    tilted.AddComponent<engine::BoxCollider>();
    engine::SceneObject& hullObject = scene.CreateObject("Hull");
    hullObject.GetTransform().SetPosition({-1.3f, -1.3f, 0});
    // The eight points are the corners of a unit cube, so the hull mirrors BoxCorner and its
    // nearest edge is also 1.13 away.
    hullObject.AddComponent<engine::MeshCollider>().SetPoints(
        {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
         {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}});

    std::array<Collider*, 8> buffer{};
    // The radius 1.05 lies below the smallest of the four distances, 1.13, and 1.25 lies above the
    // largest, 1.19. The results must therefore go from none to all four.
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 0}, 1.05f, buffer.data(), 8), 0);
    // A little larger and each of them touches.
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 0}, 1.25f, buffer.data(), 8), 4);
}

TEST_F(Queries, OverlapFiltersLayersAndTriggers) {
    PhysicsLayers::SetName(3, "ExplosionDetection");
    Box("Default", {1, 0, 0});
    Box("Detector", {-1, 0, 0}, Vector3(1.0f), 3);
    Box("Other", {0, 1, 0}, Vector3(1.0f), 5);
    Box("Trigger", {0, -1, 0}).SetIsTrigger(true);
    // "Building" has no layer in this test, since the table was reset before it, and adds nothing.
    // The mask holds layers 0 and 3.
    const int mask = PhysicsLayers::GetMask({"Building", "Default", "ExplosionDetection"});

    std::array<Collider*, 8> buffer{};
    // Default and Detector pass. Collide adds the trigger, which is on layer 0, while Other on
    // layer 5 stays out. The call without a mask or trigger setting finds all four.
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer.data(), 8, mask, QueryTriggers::Ignore), 2);
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer.data(), 8, mask, QueryTriggers::Collide), 3);
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer.data(), 8), 4);
}

TEST_F(Queries, DeactivatingRemovesAColliderAndActivatingRestoresIt) {
    auto& box = Box("Box", {0, 0, 5});
    engine::SceneObject& object = box.Owner();
    const engine::Ray ray = Along({0, 0, 0}, {0, 0, 1});
    std::array<Collider*, 4> buffer{};
    ASSERT_TRUE(Physics().Raycast(ray).has_value());
    EXPECT_EQ(Physics().ColliderCount(), 1);

    // No step is taken anywhere in this test, so leaving and re-entering the simulation must take
    // effect within the call.
    object.SetActive(false);
    EXPECT_FALSE(Physics().Raycast(ray).has_value());
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 5}, 1.0f, buffer.data(), 4), 0);
    EXPECT_EQ(Physics().ColliderCount(), 0);

    object.SetActive(true);
    EXPECT_TRUE(Physics().Raycast(ray).has_value());
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 5}, 1.0f, buffer.data(), 4), 1);

    // Disabling the component has to act like deactivating its object, though the object stays
    // active.
    box.SetEnabled(false);
    EXPECT_FALSE(Physics().Raycast(ray).has_value());
    box.SetEnabled(true);
    EXPECT_TRUE(Physics().Raycast(ray).has_value());
}

TEST_F(Queries, LayerChangeCountsAtOnce) {
    PhysicsLayers::SetName(8, "Building");
    PhysicsLayers::SetName(10, "Debris");
    auto& box = Box("Piece", {0, 0, 5}, Vector3(1.0f), 8);
    const engine::Ray ray = Along({0, 0, 0}, {0, 0, 1});
    const int buildings = PhysicsLayers::GetMask({"Building"});
    ASSERT_TRUE(Physics().Raycast(ray, 100.0f, buildings).has_value());

    // The mask test must use the layer the object has now. A copy refreshed only by a step would
    // still match "Building" here.
    box.Owner().SetLayer(PhysicsLayers::IndexOf("Debris"));  // no physics step in between
    EXPECT_FALSE(Physics().Raycast(ray, 100.0f, buildings).has_value());
    EXPECT_TRUE(Physics().Raycast(ray, 100.0f, PhysicsLayers::GetMask({"Debris"})).has_value());
    std::array<Collider*, 2> buffer{};
    EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 5}, 1.0f, buffer.data(), 2, buildings), 0);
}

TEST_F(Queries, StaticColliderFollowsItsTransformFromTheNextStep) {
    auto& box = Box("Door", {0, 0, 5});
    // Moved without a body, so only the step carries the new position over. Both places are then
    // checked: the old one must be empty as well as the new one filled.
    box.GetTransform().SetPosition({10, 0, 5});
    world.Step(0.02f);
    EXPECT_FALSE(Physics().Raycast(Along({0, 0, 0}, {0, 0, 1})).has_value());
    auto hit = Physics().Raycast(Along({10, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST_F(Queries, UnloadingASceneTakesItsCollidersAndBodiesAway) {
    engine::Scene& level = world.CreateScene("Level");
    world.AwakeScene(level);
    level.CreateObject("Wall").AddComponent<engine::BoxCollider>();
    // The crate has a body but no collider, so it raises only the body count. The two colliders
    // are Wall and Kept.
    level.CreateObject("Crate").AddComponent<engine::Rigidbody>();
    Box("Kept", {0, 0, 5});
    ASSERT_EQ(Physics().ColliderCount(), 2);
    ASSERT_EQ(Physics().BodyCount(), 1);

    world.UnloadScene(level);
    EXPECT_EQ(Physics().ColliderCount(), 1);
    EXPECT_EQ(Physics().BodyCount(), 0);
    // A step after the unload would touch whatever the scene had left behind. The static call that
    // follows takes no world, and must still reach this one.
    world.Step(0.02f);
    EXPECT_TRUE(engine::Physics::Raycast(Along({0, 0, 0}, {0, 0, 1})).has_value());
}

TEST(PhysicsLayersTable, NamesAndMasks) {
    // A plain test without the fixture, so it resets the shared table itself, before and after.
    PhysicsLayers::Reset();
    EXPECT_EQ(PhysicsLayers::NameOf(0), "Default");
    // Layer 0 keeps its name, and valid indices run from 0 to 31. The two mistakes throw different
    // exceptions.
    EXPECT_THROW(PhysicsLayers::SetName(0, "Other"), std::invalid_argument);
    EXPECT_THROW(PhysicsLayers::SetName(32, "Other"), std::out_of_range);
    PhysicsLayers::SetName(8, "Building");
    PhysicsLayers::SetName(31, "Top");
    EXPECT_EQ(PhysicsLayers::IndexOf("Building"), 8);
    EXPECT_EQ(PhysicsLayers::IndexOf("Nothing"), -1);
    // An unknown name is skipped without an error, leaving bits 0 and 8, which is 257.
    EXPECT_EQ(PhysicsLayers::GetMask({"Default", "Building", "Nothing"}), (1 << 0) | (1 << 8));
    // Layer 31 is the sign bit of an int, so the shift is done unsigned and the mask comes out
    // negative. Contains has to cope with that, hence the checks on 31 and 30.
    EXPECT_EQ(PhysicsLayers::GetMask(std::vector<std::string>{"Top"}), static_cast<int>(1u << 31));
    EXPECT_TRUE(PhysicsLayers::Contains(PhysicsLayers::GetMask({"Top"}), 31));
    EXPECT_FALSE(PhysicsLayers::Contains(PhysicsLayers::GetMask({"Top"}), 30));
    PhysicsLayers::Reset();
    EXPECT_EQ(PhysicsLayers::IndexOf("Building"), -1);
}

}  // namespace
}  // namespace physics_test

namespace {

using physics_test::PhysicsFixture;
// The pattern here is to step once so the colliders are in place, change transforms, and step
// again before querying.
class StaticSync : public PhysicsFixture {};

// Static colliders cost nothing while they stand still, and are found where they are once
// anything up their chain moves them.
TEST_F(StaticSync, ANestedStaticColliderFollowsItsMovedAncestorAtTheNextStep) {
    engine::SceneObject& root = scene.CreateObject("Root");
    engine::SceneObject& mid = root.CreateChild("Mid");
    engine::SceneObject& leaf = mid.CreateChild("Leaf");
    leaf.GetTransform().SetLocalPosition({0, 0, 10});
    // Only the leaf has a collider, so a move of the root or the middle link has to reach it
    // through links that have none.
    leaf.AddComponent<engine::BoxCollider>();
    Box("Still", {0, 5, 10});
    world.Step(0.02f);
    auto before = Physics().Raycast(Along({0, 0, 0}, {0, 0, 1}), 100.0f);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->collider->Owner().Name(), "Leaf");

    // Turned a quarter about y at the root: the leaf now stands at x = 10.
    root.GetTransform().SetLocalRotation(engine::Angles::FromEuler({0, 90, 0}));
    world.Step(0.02f);
    EXPECT_FALSE(Physics().Raycast(Along({0, 0, 0}, {0, 0, 1}), 100.0f).has_value());
    auto after = Physics().Raycast(Along({0, 0, 0}, {1, 0, 0}), 100.0f);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->collider->Owner().Name(), "Leaf");
    // The leaf's 10 units along z now run along x, and its near face is half a unit closer.
    EXPECT_NEAR(after->distance, 9.5f, 1e-3f);
    // The untouched one stays where it was.
    auto still = Physics().Raycast(Along({0, 5, 0}, {0, 0, 1}), 100.0f);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->collider->Owner().Name(), "Still");

    // Moved again at the middle link: followed again.
    mid.GetTransform().SetLocalPosition({0, 0, -4});  // along the root's -z, which is world -x
    world.Step(0.02f);
    auto again = Physics().Raycast(Along({0, 0, 0}, {1, 0, 0}), 100.0f);
    ASSERT_TRUE(again.has_value());
    // The middle link's -4 takes the leaf from x 10 to x 6, which puts its face at 5.5.
    EXPECT_NEAR(again->distance, 5.5f, 1e-3f);
}

TEST_F(StaticSync, ACollidersObjectMovedThenDestroyedBeforeTheStepLeavesNothingBehind) {
    engine::BoxCollider& doomed = Box("Doomed", {0, 0, 5});
    engine::BoxCollider& kept = Box("Kept", {0, 0, 20});
    world.Step(0.02f);
    // Both are moved after the last step, so both still wait to be synced when one of them is
    // destroyed. The other's move must not be lost with it.
    doomed.Owner().GetTransform().SetPosition({0, 0, 8});
    kept.Owner().GetTransform().SetPosition({0, 0, 12});
    world.Destroy(doomed.Owner());
    world.Step(0.02f);
    world.Step(0.02f);
    auto hit = Physics().Raycast(Along({0, 0, 0}, {0, 0, 1}), 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Owner().Name(), "Kept");
    // Kept moved from 20 to 12, so its face is at 11.5. A leftover of Doomed at 8 would have been
    // hit first, at 7.5.
    EXPECT_NEAR(hit->distance, 11.5f, 1e-3f);
}

// Only moved transforms are synced, so a collider must be found where it is after every way
// of leaving and re-entering the simulation, and after moves through any link of its chain.
TEST_F(StaticSync, AColliderMovedWhileOutOfTheWorldIsFoundWhereItIsOnceBackAndFollowsLaterMoves) {
    engine::SceneObject& holder = scene.CreateObject("Holder");
    engine::SceneObject& prop = holder.CreateChild("Prop");
    prop.GetTransform().SetLocalPosition({0, 0, 10});
    auto& box = prop.AddComponent<engine::BoxCollider>();
    world.Step(0.02f);
    // Returns -1 for a miss. No real distance is negative, so one number serves for both answers.
    const auto distanceAlongZ = [this]() -> float {
        auto hit = Physics().Raycast(Along({0, 0, 0}, {0, 0, 1}), 100.0f);
        return hit.has_value() ? hit->distance : -1.0f;
    };
    EXPECT_NEAR(distanceAlongZ(), 9.5f, 1e-3f);

    // Disabled, moved by its parent, enabled again.
    box.SetEnabled(false);
    world.Step(0.02f);
    EXPECT_LT(distanceAlongZ(), 0.0f);
    // The parent moves while the collider is out of the simulation. Once enabled it must be at 5 +
    // 10 = 15, with its face at 14.5, and not where it was when it left.
    holder.GetTransform().SetPosition({0, 0, 5});
    world.Step(0.02f);
    box.SetEnabled(true);
    world.Step(0.02f);
    EXPECT_NEAR(distanceAlongZ(), 14.5f, 1e-3f);
    // Watched again: a later move of its own is followed.
    prop.GetTransform().SetLocalPosition({0, 0, 2});
    world.Step(0.02f);
    // The parent's 5 plus the new local 2 gives 7, less half a box.
    EXPECT_NEAR(distanceAlongZ(), 6.5f, 1e-3f);

    // Deactivated through the parent, moved, activated again; then moved by the parent.
    holder.SetActive(false);
    world.Step(0.02f);
    EXPECT_LT(distanceAlongZ(), 0.0f);
    // Moved while inactive through its parent: 5 + 20 = 25 gives 24.5 after the return. The
    // parent's later move to -10 brings it to 10, and so to 9.5.
    prop.GetTransform().SetLocalPosition({0, 0, 20});
    holder.SetActive(true);
    world.Step(0.02f);
    EXPECT_NEAR(distanceAlongZ(), 24.5f, 1e-3f);
    holder.GetTransform().SetPosition({0, 0, -10});
    world.Step(0.02f);
    EXPECT_NEAR(distanceAlongZ(), 9.5f, 1e-3f);
}

TEST_F(StaticSync, ATriggerRidingADynamicBodyFollowsItAndManyMovedPropsAllSync) {
    // A trigger under a body is an actor of its own, moved by the body's pose each step.
    engine::Rigidbody& ball = Ball("Ball", {0, 0, 10});
    ball.SetVelocity({0, 0, 10});  // 0.2 units a step
    engine::SceneObject& sensor = ball.Owner().CreateChild("Sensor");
    auto& trigger = sensor.AddComponent<engine::SphereCollider>();
    trigger.SetIsTrigger(true);
    trigger.SetRadius(0.25f);
    sensor.GetTransform().SetLocalPosition({0, 3, 0});
    // Ten steps of 0.2 take the ball from z 10 to about 12. Ball leaves gravity off, so the sensor
    // stays at y 3.
    world.StepFrames(10, 0.02f);
    const float z = ball.GetTransform().Position().z;
    EXPECT_GT(z, 11.5f);
    engine::Collider* found[4] = {};
    // Asked at the ball's actual z, 3 units above it. The ball's radius is 0.5, so only the sensor
    // is within reach, and Collide is needed because it is a trigger.
    ASSERT_EQ(Physics().OverlapSphereNonAlloc({0, 3, z}, 0.1f, found, 4, engine::PhysicsLayers::AllLayers,
                                              engine::QueryTriggers::Collide),
              1);
    EXPECT_EQ(found[0], &trigger);

    // Hundreds of props moved in one frame, some of them disabled on the way: the enabled ones
    // all stand where they were put.
    std::vector<engine::BoxCollider*> props;
    // Unit boxes 2 apart leave gaps, so a ray straight down at one prop's x can meet no other.
    for (int i = 0; i < 300; ++i) props.push_back(&Box("Prop" + std::to_string(i), {static_cast<float>(i) * 2.0f, -20, 0}));
    world.Step(0.02f);
    for (int i = 0; i < 300; ++i) {
        props[static_cast<std::size_t>(i)]->Owner().GetTransform().SetPosition({static_cast<float>(i) * 2.0f, -40, 0});
        // Every third prop is disabled after its move but before the step, so it leaves while its
        // move is still waiting to be synced.
        if (i % 3 == 0) props[static_cast<std::size_t>(i)]->SetEnabled(false);
    }
    world.Step(0.02f);
    for (int i = 0; i < 300; ++i) {
        // The ray starts at y -30, between the old height of -20 and the new one of -40. A prop
        // left behind is above it and missed, while a moved one is met at -39.5, a distance of
        // 9.5.
        auto hit = Physics().Raycast(Along({static_cast<float>(i) * 2.0f, -30, 0}, {0, -1, 0}), 20.0f);
        if (i % 3 == 0) {
            EXPECT_FALSE(hit.has_value()) << i;
        } else {
            ASSERT_TRUE(hit.has_value()) << i;
            EXPECT_EQ(hit->collider, props[static_cast<std::size_t>(i)]);
            EXPECT_NEAR(hit->distance, 9.5f, 1e-3f) << i;
        }
    }
}

}  // namespace
