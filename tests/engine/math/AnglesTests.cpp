/*
 * Checks conversion between Euler angles in degrees and quaternions, the wrapping and differencing
 * of angles, and rotations that look along a direction. Rotations are compared as rotations or by
 * the axis they turn, because different Euler angles or a negated quaternion can stand for the
 * same one.
 */
#include <gtest/gtest.h>

#include "engine/math/Angles.h"

using namespace engine;

namespace {

TEST(Angles, EulerRoundTripInZeroTo360) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 0}, {80, 270, 15}, {300, 359, 359}, {0, 180, 0}};
    for (const Vector3& e : cases) {
        const Vector3 back = Angles::ToEuler(Angles::FromEuler(e));
        EXPECT_TRUE(Angles::SameRotation(Angles::FromEuler(back), Angles::FromEuler(e)))
            << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper end is excluded, so a full turn has to come back as 0.
            EXPECT_LT(back[i], 360.0f);
        }
        // The difference is taken round the circle, so 359.9999 counts as close to 0. Roll is
        // covered by the rotation check above.
        EXPECT_NEAR(Angles::DeltaAngle(back.x, e.x), 0.0f, 1e-3f);
        EXPECT_NEAR(Angles::DeltaAngle(back.y, e.y), 0.0f, 1e-3f);
    }
}

TEST(Angles, RotationOrderIsRollThenPitchThenYaw) {
    // Roll 90 then yaw 90: the up axis is first turned to -x by the roll, and stays
    // there under yaw only if roll is applied first.
    const Quaternion q = Angles::FromEuler({0, 90, 90});
    const Vector3 up = q * Axis::Up;
    const Vector3 expected = Angles::AngleAxis(90, Axis::Up) * (Angles::AngleAxis(90, Axis::Forward) * Axis::Up);
    EXPECT_NEAR(up.x, expected.x, 1e-5f);
    EXPECT_NEAR(up.y, expected.y, 1e-5f);
    EXPECT_NEAR(up.z, expected.z, 1e-5f);
}

TEST(Angles, DeltaAngleIsSignedShortestTurn) {
    // From 350 to 10 the answer is +20 through zero, not -340. A half turn from 0 to 180 keeps its
    // positive sign.
    struct Case {
        float from, to, expected;
    } cases[] = {{0, 10, 10}, {10, 0, -10}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {359, 0, 1}, {-30, 30, 60}};
    for (const Case& c : cases) EXPECT_NEAR(Angles::DeltaAngle(c.from, c.to), c.expected, 1e-4f) << c.from << "->" << c.to;
}

TEST(Angles, WrapAndBetween) {
    EXPECT_FLOAT_EQ(Angles::Wrap360(-90), 270);
    EXPECT_FLOAT_EQ(Angles::Wrap360(720), 0);
    EXPECT_NEAR(Angles::Between(Angles::FromEuler({0, 350, 0}), Angles::FromEuler({0, 10, 0})), 20.0f, 1e-3f);
}

TEST(Angles, LookRotationPointsForwardAlongDirection) {
    const Vector3 dir = glm::normalize(Vector3{1, -1, 2});
    const Vector3 forward = Angles::LookRotation(dir) * Axis::Forward;
    EXPECT_NEAR(glm::dot(forward, dir), 1.0f, 1e-5f);
    const Vector3 up = Angles::LookRotation(dir) * Axis::Up;
    EXPECT_GT(up.y, 0.0f);
    // A zero direction has no heading and must give the identity rather than NaN from normalising
    // it.
    EXPECT_TRUE(Angles::SameRotation(Angles::LookRotation({0, 0, 0}), IdentityRotation()));
    // Looking straight up runs parallel to the usual up axis, so just the forward direction is
    // checked.
    const Vector3 straightUp = Angles::LookRotation(Axis::Up) * Axis::Forward;
    EXPECT_NEAR(straightUp.y, 1.0f, 1e-5f);
}

}  // namespace
