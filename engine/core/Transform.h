#pragma once

#include <string_view>

#include "engine/math/Angles.h"
#include "engine/math/Vector.h"

namespace engine {

class SceneObject;

/// Placement of a scene object: local position, rotation and scale relative to its parent,
/// and the world placement that follows from the chain of parents. Every scene object has
/// exactly one, and the parent/child links between transforms are the scene hierarchy.
/// World values are computed from the chain on each read.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// The scene object this transform places.
    SceneObject& Owner() const { return _owner; }

    // --- Hierarchy -------------------------------------------------------------------------
    /// The parent transform, or nullptr for a root.
    Transform* Parent() const;
    /// Re-parents. With `keepWorldPlacement` the world position, rotation and (as far as
    /// possible) scale stay as they were; otherwise the local values stay and the world
    /// placement moves with the new parent. nullptr makes the object a root of its scene.
    void SetParent(Transform* parent, bool keepWorldPlacement = true);
    /// Number of direct children.
    int ChildCount() const;
    /// Direct child `index` (0-based, in sibling order).
    Transform& GetChild(int index) const;
    /// A descendant by a slash-separated path of names ("Rig/Camera"), or nullptr.
    Transform* Find(std::string_view path) const;
    /// True when `other` is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;
    /// The topmost ancestor (itself for a root).
    Transform& Root();

    // --- Local placement -------------------------------------------------------------------
    /// Position relative to the parent, in the parent's units.
    const Vector3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& position) { _localPosition = position; }
    /// Rotation relative to the parent.
    const Quaternion& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    /// Scale relative to the parent.
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& scale) { _localScale = scale; }
    /// Local rotation as Euler angles in degrees (each 0 to 360).
    Vector3 LocalEulerAngles() const { return Angles::ToEuler(_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Angles::FromEuler(degrees)); }

    // --- World placement -------------------------------------------------------------------
    /// Position in world units.
    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    /// Rotation in the world.
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    /// World rotation as Euler angles in degrees (each 0 to 360).
    Vector3 EulerAngles() const { return Angles::ToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Angles::FromEuler(degrees)); }
    /// Product of the scales up the chain (exact only without rotated, non-uniform parents).
    Vector3 LossyScale() const;
    /// Sets world position and rotation together.
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    // --- Directions and conversions -----------------------------------------------------------
    /// World direction of the local +z axis.
    Vector3 Forward() const { return Rotation() * Axis::Forward; }
    /// World direction of the local +x axis.
    Vector3 Right() const { return Rotation() * Axis::Right; }
    /// World direction of the local +y axis.
    Vector3 Up() const { return Rotation() * Axis::Up; }
    /// A local point to world space.
    Vector3 TransformPoint(const Vector3& local) const;
    /// A world point to local space.
    Vector3 InverseTransformPoint(const Vector3& world) const;
    /// A local direction to world space (rotation only).
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    /// Turns the forward axis towards a world point.
    void LookAt(const Vector3& worldPoint, const Vector3& up = Axis::Up);
    /// Rotates by Euler angles in degrees about the local axes (z, then x, then y).
    void Rotate(const Vector3& eulerDegrees);

private:
    SceneObject& _owner;
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation = IdentityRotation();
    Vector3 _localScale{1.0f};
};

}  // namespace engine
