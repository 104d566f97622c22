/*
 * Converts between Euler degrees and glm quaternions, and builds, compares and blends rotations.
 * The functions share no state; degrees become radians only where glm or the standard library
 * needs them. ToEuler and DeltaAngle both normalise through Wrap360, and SameRotation is a
 * threshold on Between.
 */
#include "engine/math/Angles.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace engine::Angles {

Quaternion FromEuler(const Vector3& e) {
    const Quaternion qx = glm::angleAxis(glm::radians(e.x), Axis::Right);
    const Quaternion qy = glm::angleAxis(glm::radians(e.y), Axis::Up);
    const Quaternion qz = glm::angleAxis(glm::radians(e.z), Axis::Forward);
    // ToEuler's matrix formulas assume exactly this product, so change both together.
    return qy * qx * qz;
}

Vector3 ToEuler(const Quaternion& rotation) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&m](int row, int col) { return m[col][row]; };
    // Rounding can push the element just past 1, where asin gives NaN.
    const float sinX = std::clamp(-at(1, 2), -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Beyond about 89.2 degrees of pitch, cos x nears zero and so do these atan2 arguments.
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep roll 0.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative number can round up to 360
    return r;
}

float DeltaAngle(float from, float to) {
    // From 10 to 350, 340 becomes -20; from 350 to 10, -340 wraps to 20.
    float d = Wrap360(to - from);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float Between(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps acos in its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float len = glm::length(axis);
    if (len <= 0.0f) return IdentityRotation();
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float len = glm::length(forward);
    if (len <= 1e-6f) return IdentityRotation();
    const Vector3 z = forward / len;
    // This operand order gives +x for up +y and forward +z.
    Vector3 x = glm::cross(up, z);
    if (glm::length(x) <= 1e-6f) {
        // Forward parallel to up: any perpendicular right axis will do.
        x = glm::cross(std::abs(z.y) < 0.9f ? Axis::Up : Axis::Forward, z);
    }
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
    Quaternion target = to;
    // Negating the quaternion keeps its rotation but selects the shorter arc.
    if (glm::dot(from, to) < 0.0f) target = -to;
    return glm::normalize(glm::slerp(from, target, t));
}

bool SameRotation(const Quaternion& a, const Quaternion& b, float toleranceDegrees) {
    return Between(a, b) <= toleranceDegrees;
}

}  // namespace engine::Angles
