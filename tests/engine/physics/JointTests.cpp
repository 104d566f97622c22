// Joints hold a ragdoll's bones together as one falling body; bodies added at run time join
// the simulation at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/math/Angles.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"

using namespace engine;

namespace {

// Fixture for ragdoll and hinge tests. A joint is added to the child's object and pointed at the
// parent, so a skeleton is built from the pelvis outwards, with the bones made first and joined
// afterwards.
class Joints : public physics_test::PhysicsFixture {
protected:
    // A bone: a box body with gravity, placed at `position`.
    Rigidbody& Bone(const std::string& name, const Vector3& position, const Vector3& size, float mass = 2.0f) {
        BoxCollider& box = Box(name, position, size, 12);
        Rigidbody& body = box.Owner().AddComponent<Rigidbody>();
        body.SetMass(mass);
        return body;
    }
    // The anchor and axis are given in the child's own space. For the torso, the anchor (0, -0.25,
    // 0) under an origin at y 1.4 lies at world y 1.15.
    template <class J>
    J& Join(Rigidbody& child, Rigidbody& parent, const Vector3& anchor, const Vector3& axis) {
        J& joint = child.Owner().AddComponent<J>();
        joint.SetConnectedBody(&parent);
        joint.SetAnchor(anchor);
        joint.SetAxis(axis);
        return joint;
    }
    // The world point of a joint's anchor as each of its two bodies sees it.
    static float AnchorGap(const Joint& joint, const Vector3& anchorInOther) {
        // The joint stores its anchor in its own object's space, so the other body's view of it
        // has to be passed in. The connected body is dereferenced unchecked, which rules out
        // joints fixed to the world.
        const Vector3 own = joint.GetTransform().TransformPoint(joint.Anchor());
        const Vector3 other = joint.ConnectedBody()->GetTransform().TransformPoint(anchorInOther);
        return glm::length(own - other);
    }
};

// One jointed pair and its measurements as built. The pointers are borrowed from objects the scene
// holds, so a link must not outlive them.
struct Link {
    Joint* joint;
    Rigidbody* a;
    Rigidbody* b;
    float rest;      // the farthest the joint can hold the two bodies' origins apart
    // The anchor in b's local space, taken before the first step. Any later distance from the
    // joint's own anchor is therefore drift.
    Vector3 anchorInB;
};

TEST_F(Joints, RagdollFallsAsOneBodyAndTheExplosionThrowsIt) {
    Box("Ground", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    // A standing figure: pelvis, torso, head, an arm in two parts and a leg in two parts.
    Rigidbody& pelvis = Bone("Pelvis", {0.0f, 1.0f, 0.0f}, {0.4f, 0.2f, 0.25f});
    Rigidbody& torso = Bone("Torso", {0.0f, 1.4f, 0.0f}, {0.45f, 0.5f, 0.25f});
    Rigidbody& head = Bone("Head", {0.0f, 1.85f, 0.0f}, {0.25f, 0.25f, 0.25f}, 1.0f);
    Rigidbody& upperArm = Bone("UpperArm", {0.35f, 1.45f, 0.0f}, {0.12f, 0.35f, 0.12f}, 1.0f);
    Rigidbody& lowerArm = Bone("LowerArm", {0.35f, 1.1f, 0.0f}, {0.1f, 0.32f, 0.1f}, 1.0f);
    Rigidbody& thigh = Bone("Thigh", {0.12f, 0.7f, 0.0f}, {0.15f, 0.4f, 0.15f});
    Rigidbody& shin = Bone("Shin", {0.12f, 0.28f, 0.0f}, {0.12f, 0.4f, 0.12f});

    std::vector<Link> links;
    // Must run while the bones still stand in their starting pose, since both stored measurements
    // come from the current transforms. Rest adds the two origin-to-anchor distances: for torso
    // and pelvis 0.25 + 0.15 = 0.4.
    auto link = [&](Joint& j, Rigidbody& child, Rigidbody& parent) {
        const Vector3 at = child.GetTransform().TransformPoint(j.Anchor());
        links.push_back(Link{&j, &child, &parent,
                             glm::length(child.GetTransform().Position() - at) + glm::length(parent.GetTransform().Position() - at),
                             parent.GetTransform().InverseTransformPoint(at)});
    };
    link(Join<ConeTwistJoint>(torso, pelvis, {0.0f, -0.25f, 0.0f}, {0.0f, 1.0f, 0.0f}), torso, pelvis);
    link(Join<ConeTwistJoint>(head, torso, {0.0f, -0.15f, 0.0f}, {0.0f, 1.0f, 0.0f}), head, torso);
    // The shoulder lies off the line between the two origins, so they start about 0.35 apart while
    // rest comes to about 0.58. The stretch check has slack here, and the anchor gap is the
    // tighter measure.
    link(Join<ConeTwistJoint>(upperArm, torso, {0.0f, 0.17f, 0.0f}, {0.0f, -1.0f, 0.0f}), upperArm, torso);
    // Elbow and knee are hinges about x, so these limbs bend in the plane in which the explosion
    // pushes.
    link(Join<HingeJoint>(lowerArm, upperArm, {0.0f, 0.17f, 0.0f}, {1.0f, 0.0f, 0.0f}), lowerArm, upperArm);
    link(Join<ConeTwistJoint>(thigh, pelvis, {0.0f, 0.2f, 0.0f}, {0.0f, -1.0f, 0.0f}), thigh, pelvis);
    link(Join<HingeJoint>(shin, thigh, {0.0f, 0.21f, 0.0f}, {1.0f, 0.0f, 0.0f}), shin, thigh);

    // The explosion's push, as an agent's view gives it: strength 450, radius 15, from just
    // behind the figure.
    const Vector3 centre{0.0f, 1.0f, -1.0f};
    // Each bone gets its own push, because the force is applied to a single body and not to the
    // figure as a whole.
    for (Rigidbody* bone : {&pelvis, &torso, &head, &upperArm, &lowerArm, &thigh, &shin}) {
        bone->AddExplosionForce(450.0f, centre, 15.0f);
    }
    // This is the first of the hundred steps, which is why the loop below starts at 1. Seven bones
    // in a tree need six joints.
    world.Step(Clock::FixedDeltaTime);
    EXPECT_EQ(Physics().ConnectedJointCount(), 6);

    float worstGap = 0.0f;
    float worstStretch = 0.0f;
    float lowestPelvis = pelvis.Position().y;
    for (int step = 1; step < 100; ++step) {  // 2 seconds in all
        world.Step(Clock::FixedDeltaTime);
        for (const Link& l : links) {
            worstGap = std::max(worstGap, AnchorGap(*l.joint, l.anchorInB));
            const float distance = glm::length(l.a->GetTransform().Position() - l.b->GetTransform().Position());
            // Negative while a pair is within reach, so the worst value stays at 0 until some pair
            // is pulled beyond its rest distance.
            worstStretch = std::max(worstStretch, distance - l.rest);
        }
        // The minimum is kept over the whole run, so a bounce or a late roll cannot hide the fall.
        // The pelvis starts at y 1.0 and has to drop by more than 0.4.
        lowestPelvis = std::min(lowestPelvis, pelvis.Position().y);
    }
    EXPECT_LT(worstStretch, 0.05f) << "no jointed pair drifts further apart than it was built";
    EXPECT_LT(worstGap, 0.05f) << "each joint's anchor stays where both its bodies put it";
    EXPECT_LT(lowestPelvis, 0.6f) << "the figure fell";
    EXPECT_GT(pelvis.Position().z, 0.3f) << "the explosion behind it threw it forwards";
}

TEST_F(Joints, HingeStaysWithinItsLimits) {
    // A plank hinged to the world at its top edge, about x, swinging under gravity from a
    // start pose tilted forwards.
    Rigidbody& plank = Bone("Plank", {0.0f, 2.0f, 0.0f}, {0.2f, 1.0f, 0.05f});
    // The tilt is set before the hinge is added, and the swing is measured from this pose. Hanging
    // straight down would already be 30 degrees away, well beyond the limit of 10.
    plank.GetTransform().SetRotation(Angles::FromEuler({-30.0f, 0.0f, 0.0f}));
    // No connected body is set, so the hinge holds the plank to the world. The anchor at 0.5 is
    // half the plank's height, its top edge.
    HingeJoint& hinge = plank.Owner().AddComponent<HingeJoint>();
    hinge.SetAnchor({0.0f, 0.5f, 0.0f});
    hinge.SetAxis({1.0f, 0.0f, 0.0f});
    hinge.SetLimits(-10.0f, 10.0f);
    const Quaternion start = plank.GetTransform().Rotation();

    float widest = 0.0f;
    for (int step = 0; step < 150; ++step) {
        world.Step(Clock::FixedDeltaTime);
        // The widest angle is tracked at each step, since a plank that overshot and came back
        // would look fine at the end. The two bounds ask for a swing between 8 and 12 degrees.
        widest = std::max(widest, Angles::Between(start, plank.GetTransform().Rotation()));
    }
    EXPECT_TRUE(hinge.IsConnected());
    EXPECT_LT(widest, 10.0f + 2.0f) << "gravity pulls it past 30 degrees without the limit";
    EXPECT_GT(widest, 8.0f) << "it did swing to its limit";
}

TEST_F(Joints, JointLetsGoWhileABodyIsOutAndHoldsAgainOnItsReturn) {
    Rigidbody& a = Bone("A", {0.0f, 5.0f, 0.0f}, Vector3(0.3f));
    Rigidbody& b = Bone("B", {0.0f, 4.5f, 0.0f}, Vector3(0.3f));
    a.SetUseGravity(false);
    // A kinematic partner stays where it is put, so B's motion alone shows whether the joint
    // holds. The anchor lies at y 4.75, halfway between the two.
    a.SetIsKinematic(true);
    ConeTwistJoint& joint = Join<ConeTwistJoint>(b, a, {0.0f, 0.25f, 0.0f}, {0.0f, 1.0f, 0.0f});
    world.Step(Clock::FixedDeltaTime);
    ASSERT_TRUE(joint.IsConnected());

    a.SetEnabled(false);
    // Checked before any step: the joint has to report the loss at once. The 25 steps that follow
    // are half a second, in which free fall covers about 1.2 units.
    EXPECT_FALSE(joint.IsConnected());
    world.StepFrames(25, Clock::FixedDeltaTime);
    const float fallen = 4.5f - b.Position().y;
    EXPECT_GT(fallen, 0.5f) << "with its partner gone it falls freely";

    // A is placed 0.5 above wherever B has fallen to, the spacing they were joined at, before it
    // is enabled. B still carries its falling speed, and the 50 steps give it time to settle.
    a.GetTransform().SetPosition(b.GetTransform().Position() + Vector3(0.0f, 0.5f, 0.0f));
    a.SetEnabled(true);
    world.StepFrames(50, Clock::FixedDeltaTime);
    EXPECT_TRUE(joint.IsConnected());
    EXPECT_NEAR(glm::length(a.Position() - b.Position()), 0.5f, 0.05f) << "held again under the kinematic body";
}

TEST_F(Joints, BodyAddedAtRunTimeToAHeldObjectFallsOnceDetached) {
    // A weapon held by a figure: a static box with a disabled collider, child of the figure.
    Box("Ground", {0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});
    SceneObject& figure = scene.CreateObject("Figure");
    figure.GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    SceneObject& weapon = figure.CreateChild("Weapon");
    weapon.GetTransform().SetLocalPosition({0.3f, 1.2f, 0.4f});
    auto& collider = weapon.AddComponent<BoxCollider>();
    collider.SetSize({0.08f, 0.12f, 0.9f});
    collider.SetEnabled(false);
    const int collidersBefore = Physics().ColliderCount();

    // The order matters to this test: the body joins while the collider is off and the weapon is
    // still a child, then the collider is enabled, and only then is the weapon detached, keeping
    // its world pose.
    Rigidbody& body = weapon.AddComponent<Rigidbody>();
    collider.SetEnabled(true);
    weapon.GetTransform().SetParent(nullptr, true);
    EXPECT_EQ(collider.AttachedRigidbody(), &body);
    EXPECT_EQ(Physics().ColliderCount(), collidersBefore + 1);
    EXPECT_LT(glm::length(weapon.GetTransform().Position() - Vector3(2.3f, 1.2f, 0.4f)), 1e-5f) << "detached where it was held";

    // The centre is one unit behind the weapon along z, so the push goes towards +z.
    body.AddExplosionForce(450.0f, {2.3f, 1.2f, -0.6f}, 15.0f);
    world.StepFrames(200, Clock::FixedDeltaTime);
    // The ground's top is at y 0, so a weapon lying flat rests at half its 0.12 height. Standing
    // on its end it would be at 0.45.
    EXPECT_NEAR(body.Position().y, 0.06f, 0.02f) << "it came to rest lying on the ground";
    EXPECT_LT(glm::length(body.Velocity()), 0.05f);
    EXPECT_GT(body.Position().z, 1.0f) << "the push sent it away from the centre";
}

}  // namespace
