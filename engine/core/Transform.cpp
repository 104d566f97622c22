/*
 * Keeps each object's world placement as a cached result of its local values and the chain of
 * parents. The hierarchy itself is held by the scene objects: children are owned by their parent
 * object and roots by their scene, so re-parenting here moves ownership as well as links. Local
 * setters store a value and call Invalidate, which spreads staleness downwards; world reads call
 * Refresh, which recomputes upwards until it meets a clean ancestor. World setters convert their
 * input to local values through the parent first. A watched transform also puts itself on its
 * watcher's list when it goes from clean to stale.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {
// The cast is unchecked, so the argument must really be a SceneObject.
Transform* TransformOf(Object* object) { return &static_cast<SceneObject*>(object)->GetTransform(); }
const std::shared_ptr<ObjectAnchor>& AnchorOf(Transform* transform) { return transform->Owner().Anchor(); }
}  // namespace detail

Transform* Transform::Parent() const {
    return _owner._parent != nullptr ? &_owner._parent->_transform : nullptr;
}

int Transform::ChildCount() const { return static_cast<int>(_owner._children.Size()); }

Transform& Transform::GetChild(int index) const {
    // Negative values are refused here, before the cast to an unsigned index would turn them into
    // huge ones.
    if (index < 0 || index >= ChildCount()) {
        throw std::out_of_range("child index " + std::to_string(index) + " out of range on '" + _owner.Path() + "'");
    }
    return _owner._children[static_cast<std::size_t>(index)]._transform;
}

// Walks one name per round: "Rig/Camera" first looks for a child "Rig", then searches that child
// for "Camera". The first sibling with a matching name wins and is not revisited if the rest of
// the path fails below it. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->_owner._children.Items()) {
            if (child->Name() == name) {
                next = &child->_transform;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->Parent()) {
        if (t == &other) return true;
    }
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->Parent() != nullptr) t = t->Parent();
    return *t;
}

void Transform::SetParent(Transform* parent, bool keepWorldPlacement) {
    if (parent == Parent()) return;
    // IsChildOf counts the transform itself, so this refuses both self-parenting and a cycle
    // through a descendant.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        throw std::logic_error("cannot parent '" + _owner.Path() + "' under its own descendant");
    }
    // Read while the old links still stand; after the move the same calls would answer for the new
    // parent.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();
    const bool wasActive = _owner.ActiveInHierarchy();

    // Take ownership out of the old place.
    std::unique_ptr<SceneObject> self;
    if (SceneObject* oldParent = _owner._parent) {
        self = oldParent->_children.Take(_owner);
    } else if (_owner._scene != nullptr) {
        _owner._scene->DetachRoot(_owner, self);
    } else {
        throw std::logic_error("cannot re-parent the detached object '" + _owner.Path() +
                               "': it is owned by whoever made it");
    }

    // Put it in the new place.
    if (parent != nullptr) {
        SceneObject& newParent = parent->_owner;
        _owner._parent = &newParent;
        newParent._children.PushBack(std::move(self));
        if (newParent._scene != _owner._scene && newParent._scene != nullptr) newParent._scene->SetSceneRecursive(_owner);
    } else {
        _owner._parent = nullptr;
        Scene* scene = _owner._scene;
        if (scene == nullptr) scene = &World::Current().ActiveScene();
        scene->_roots.PushBack(std::move(self));
    }

    // The chain above changed: cached world placements below here are stale. (Marked first
    // so that the world values set next are computed against the new parent.)
    _worldStale = false;
    // Invalidate stops at once on a stale transform, so the flag is cleared first to make sure the
    // subtree is marked and a watched change is reported.
    Invalidate();

    if (keepWorldPlacement) {
        SetRotation(worldRotation);
        SetPosition(worldPosition);
        // Divides per axis: world scale 6 under a parent scale of 2 gives local 3. Where the
        // parent's scale is 0 no quotient exists, and the world value is used as the local one.
        const Vector3 parentScale = parent != nullptr ? parent->LossyScale() : Vector3(1.0f);
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)});
    }

    // A move can change activity through the new ancestors alone, so components are woken or put
    // to sleep only when the state before and after differs.
    if (_owner.IsLive()) {
        const bool nowActive = _owner.ActiveInHierarchy();
        World& world = _owner._scene->GetWorld();
        if (!wasActive && nowActive) world.BringToLife(_owner);
        if (wasActive && !nowActive) world.PutToSleep(_owner);
    }
}

// Without this a pending entry in the watcher's list would point to a dead transform.
Transform::~Transform() { LeaveChangeList(); }

void Transform::LeaveChangeList() {
    // By the slot it was appended at: thousands of moved objects leaving before the list is
    // read cost a step each, not a search each. The list's owner skips the hole.
    if (!_queued || _changed == nullptr) return;
    // The list may have been emptied or refilled since, so the slot is cleared only if it still
    // holds this transform.
    if (_changedSlot < _changed->size() && (*_changed)[_changedSlot] == this) (*_changed)[_changedSlot] = nullptr;
}

void Transform::Watch(std::vector<Transform*>& changed) {
    _changed = &changed;
    ++_watchCount;
    Refresh();  // clean now, so that the next change is reported
}

void Transform::Unwatch() {
    if (_watchCount == 0 || --_watchCount > 0) return;
    // Must come before `_queued` is cleared, because LeaveChangeList does nothing for a transform
    // that isn't queued.
    LeaveChangeList();
    _queued = false;
    _changed = nullptr;
}

void Transform::Invalidate() {
    // A stale transform's descendants are stale already (a clean read cleans the whole
    // chain above it), and a stale watched one has reported its change.
    if (_worldStale) return;
    _worldStale = true;
    if (_watchCount > 0 && !_queued) {
        _queued = true;
        _changedSlot = _changed->size();
        _changed->push_back(this);
    }
    for (const auto& child : _owner._children.Items()) child->_transform.Invalidate();
}

void Transform::Refresh() const {
    if (!_worldStale) return;
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation);
    local = glm::scale(local, _localScale);
    if (const Transform* parent = Parent()) {
        // Cleaning the parent first keeps the rule Invalidate relies on: a clean transform has no
        // stale ancestor.
        parent->Refresh();
        _worldMatrix = parent->_worldMatrix * local;
        _worldRotation = glm::normalize(parent->_worldRotation * _localRotation);
        _worldScale = parent->_worldScale * _localScale;
    } else {
        _worldMatrix = local;
        _worldRotation = _localRotation;
        _worldScale = _localScale;
    }
    _worldStale = false;
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    _localRotation = glm::normalize(rotation);
    Invalidate();
}

Vector3 Transform::Position() const {
    Refresh();  // a root too: a clean read is what re-arms change reporting
    // Column 3 of the matrix holds the translation.
    return Parent() != nullptr ? Vector3(_worldMatrix[3]) : _localPosition;
}

Quaternion Transform::Rotation() const {
    Refresh();
    return _worldRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
    const Transform* parent = Parent();
    // Removes the parent's turn: 120 degrees wanted under a parent at 90, both about y, leaves 30
    // locally.
    SetLocalRotation(parent != nullptr ? glm::inverse(parent->Rotation()) * rotation : rotation);
}

Vector3 Transform::LossyScale() const {
    Refresh();
    return _worldScale;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetRotation(rotation);
    SetPosition(position);
}

// Works from the local fields and the parent's matrix, so this transform's own cache stays as it
// was. With scale 2, no rotation and position (1,0,0), local (3,0,0) becomes (7,0,0) in the
// parent.
Vector3 Transform::TransformPoint(const Vector3& local) const {
    const Vector3 inParent = _localPosition + _localRotation * (_localScale * local);
    const Transform* parent = Parent();
    if (parent == nullptr) return inParent;
    parent->Refresh();
    return Vector3(parent->_worldMatrix * glm::vec4(inParent, 1.0f));
}

// Recurses to the root first, then undoes position, rotation and scale at each level on the way
// back: (7,0,0) with position (1,0,0) and scale 2 gives (3,0,0). An axis scaled to 0 can't be
// undone and yields 0.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    const Transform* parent = Parent();
    const Vector3 inParent = parent != nullptr ? parent->InverseTransformPoint(world) : world;
    const Vector3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y),
            safeDiv(unrotated.z, _localScale.z)};
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    const Vector3 direction = worldPoint - Position();
    // A target at this very position gives no direction, so the rotation is left alone.
    if (glm::length(direction) <= 1e-6f) return;
    SetRotation(Angles::LookRotation(direction, up));
}

void Transform::Rotate(const Vector3& eulerDegrees) {
    // Multiplying on the right makes the turn happen about the local axes.
    SetLocalRotation(_localRotation * Angles::FromEuler(eulerDegrees));
}

void Transform::SetPosition(const Vector3& position) {
    const Transform* parent = Parent();
    // Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local 2.
    SetLocalPosition(parent != nullptr ? parent->InverseTransformPoint(position) : position);
}

}  // namespace engine
