#pragma once

#include "engine/math/Vector.h"

namespace engine {

/// Angle helpers in the game's convention. Every angle is in degrees.
///
/// A rotation from Euler angles (x, y, z) applies z (roll) first, then x (pitch), then
/// y (yaw about the world vertical). A positive x tilts the view down, a positive y
/// turns it right.
namespace Angles {

/// Rotation from Euler angles in degrees.
Quaternion FromEuler(const Vector3& eulerDegrees);

/// Euler angles in degrees of a rotation, each in [0, 360).
Vector3 ToEuler(const Quaternion& rotation);

/// The angle wrapped into [0, 360).
float Wrap360(float degrees);

/// Signed shortest turn from `from` to `to`, in (-180, 180].
float DeltaAngle(float from, float to);

/// Absolute angle in degrees between two rotations (0 to 180).
float Between(const Quaternion& a, const Quaternion& b);

/// Rotation of `degrees` about `axis` (the axis need not be normalised).
Quaternion AngleAxis(float degrees, const Vector3& axis);

/// Rotation whose forward (+z) axis points along `forward` and whose up axis is as close
/// to `up` as possible. A zero forward gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Axis::Up);

/// Spherical interpolation the shortest way round.
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);

/// True when two rotations turn every vector the same way (within `toleranceDegrees`).
bool SameRotation(const Quaternion& a, const Quaternion& b, float toleranceDegrees = 0.01f);

}  // namespace Angles
}  // namespace engine
