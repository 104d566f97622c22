#pragma once

#include <string_view>
#include <vector>

#include "engine/math/Angles.h"
#include "engine/math/Vector.h"

namespace engine {

class SceneObject;

/// Placement of a scene object: local position, rotation and scale relative to its parent,
/// and the world placement that follows from the chain of parents. Every scene object has
/// exactly one, and the parent/child links between transforms are the scene hierarchy.
/// World values are cached: a change to a transform marks it and everything below it stale,
/// and the next read recomputes only the stale part of the chain.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}
    ~Transform();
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
    void SetLocalPosition(const Vector3& position) {
        _localPosition = position;
        Invalidate();
    }
    /// Rotation relative to the parent.
    const Quaternion& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    /// Scale relative to the parent.
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& scale) {
        _localScale = scale;
        Invalidate();
    }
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

    // --- Change watching ------------------------------------------------------------------------
    /// Starts reporting world-placement changes to `changed`: the first change after each
    /// `TakeChange` appends this transform once. Watches are counted; every watcher must use
    /// the same list. Lets a system that mirrors placements visit only what moved.
    void Watch(std::vector<Transform*>& changed);
    /// Ends one watch; the last one also takes this transform off the list.
    void Unwatch();
    /// Clears the pending change so that the next one is reported again; true if one was pending.
    bool TakeChange() {
        const bool was = _queued;
        _queued = false;
        return was;
    }

private:
    friend class SceneObject;  // links adopted objects under a parent
    friend class World;        // links instantiated objects under a parent
    void Invalidate();
    void Refresh() const;
    SceneObject& _owner;
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation = IdentityRotation();
    Vector3 _localScale{1.0f};
    // World placement as of the last read; stale while `_worldStale` (and then so is every
    // descendant's, which is what lets invalidation stop early).
    mutable glm::mat4 _worldMatrix{1.0f};
    mutable Quaternion _worldRotation = IdentityRotation();
    mutable Vector3 _worldScale{1.0f};
    mutable bool _worldStale = true;
    bool _queued = false;
    int _watchCount = 0;
    std::vector<Transform*>* _changed = nullptr;
    std::size_t _changedSlot = 0;  // where the pending change was appended to `_changed`
    void LeaveChangeList();
};

}  // namespace engine
