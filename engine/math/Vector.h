#pragma once

// The game's vector and rotation types are GLM's; the aliases give them the names
// the rest of the codebase uses. Coordinates: x right, y up, z forward (left-handed).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;        ///< 2D vector of floats (screen pixels, UV, ...)
using Vector3 = glm::vec3;        ///< 3D vector of floats in world units
using Vector4 = glm::vec4;        ///< 4D vector of floats
using Vector2Int = glm::ivec2;    ///< 2D vector of ints (screen sizes in pixels)
using Quaternion = glm::quat;     ///< rotation

/// Unit vectors of the engine's axes.
namespace Axis {
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
}  // namespace Axis

/// How close two vectors must be to count as equal, world units (the engine's usual tolerance
/// for vector equality: float noise from a computation is not a real difference).
inline constexpr float VectorEqualityTolerance = 1e-5f;

/// True when `a` and `b` are closer than VectorEqualityTolerance.
inline bool NearlyEqual(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return glm::dot(d, d) < VectorEqualityTolerance * VectorEqualityTolerance;
}

/// The rotation that turns nothing.
inline Quaternion IdentityRotation() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

}  // namespace engine
