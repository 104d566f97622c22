#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectList.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;
class World;
struct PreparedScene;

/// A node of a scene: a name, an active flag, a layer, a tag, a transform, components and
/// child objects. Objects are made through a Scene (CreateObject), a World (Instantiate) or
/// as a detached template (Template); they own their children and components.
class SceneObject final : public Object {
public:
    /// Makes an object outside any scene (a template's root, or one still being built).
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    // --- Identity ---------------------------------------------------------------------------
    /// The object's name.
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// Physics layer index, 0 to 31 (0 is "Default").
    int Layer() const { return _layer; }
    void SetLayer(int layer);
    /// Free-form tag.
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    /// Names from the root down, joined by '/'.
    std::string Path() const;

    // --- Activation -------------------------------------------------------------------------
    /// The object's own active flag.
    bool ActiveSelf() const { return _activeSelf; }
    /// True when this object and all its ancestors are active.
    bool ActiveInHierarchy() const;
    /// Sets the own active flag; components get their creation, enable and disable steps
    /// as the object (and its children) enter or leave the active hierarchy.
    void SetActive(bool active);
    /// True once Destroy has been called on this object or an ancestor.
    bool IsBeingDestroyed() const;

    // --- Placement --------------------------------------------------------------------------
    /// The object's transform.
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    /// The scene this object is in, or nullptr for a detached object.
    Scene* GetScene() const { return _scene; }
    /// The parent object, or nullptr for a root.
    SceneObject* Parent() const { return _parent; }
    /// Child objects in sibling order.
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children.Items(); }
    /// Makes a new child object (active, identity placement).
    SceneObject& CreateChild(std::string name);
    /// Takes a detached object (and its hierarchy) as the last child, keeping its local
    /// placement; on an object active in a loaded scene its components come to life.
    SceneObject& AdoptChild(std::unique_ptr<SceneObject> child);
    /// A detached copy of this object and its hierarchy: fresh components with the same
    /// enabled flags and editor fields, references inside the hierarchy pointing into the
    /// copy. Nothing of the copy runs until it is placed in a scene (World::Instantiate).
    std::unique_ptr<SceneObject> Clone() const;

    // --- Components -------------------------------------------------------------------------
    /// Attaches a new component. On an object active in a loaded scene its creation and
    /// enable steps run at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    /// Attaches an existing component (made by a ComponentType, say).
    Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }
    /// Every component, in the order they were added (including ones awaiting destruction).
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    /// The first component of type T (a class or an interface) on this object.
    template <class T>
    T* GetComponent() const;
    /// Every component of type T on this object, appended to `out`.
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    /// The first T on this object or its descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Every T on this object and its descendants, depth first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same into `out` (cleared first), so a caller can keep its storage from call to call.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// The first T on this object or its ancestors, nearest first.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    /// As GetComponentsInChildren into `out`, appending instead of clearing first.
    template <class T>
    void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    /// Visits this object and every descendant depth first (parents before children).
    template <class F>
    void ForEachInHierarchy(F&& visit, bool includeInactive = true);

private:
    friend class Transform;
    friend class Scene;
    friend class World;
    friend class Component;
    friend class ObjectList;
    friend struct PreparedScene;

    Component& Attach(std::unique_ptr<Component> component);
    bool IsLive() const;  // in a scene whose objects have been brought to life

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _pendingDestroy = false;
    Transform _transform;
    Scene* _scene = nullptr;
    SceneObject* _parent = nullptr;
    ObjectList _children;
    std::vector<std::unique_ptr<Component>> _components;
    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);
    std::size_t _slot = NoSlot;  // index in the parent's children or the scene's roots
};

namespace detail {

/// True when T is a final component class that declares its own type record
/// (LONGSHOT_COMPONENT): a component is a T exactly when its record is T's.
template <class T>
constexpr bool KnownByTypeRecord() {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
        return std::is_same_v<decltype(&T::Type), const ComponentType& (T::*)() const>;
    } else {
        return false;
    }
}

/// `c` as a T, or nullptr. A final class is told by comparing type records (one virtual call),
/// which the lookups over whole scenes at a scene's start need; any other by dynamic_cast.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (KnownByTypeRecord<T>()) {
        return &c->Type() == &T::StaticType() ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

}  // namespace detail

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : _components) {
        if (c->_pendingDestroy) continue;
        if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components) {
        if (c->_pendingDestroy) continue;
        if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : _children.Items()) {
        if (!includeInactive && !child->_activeSelf) continue;
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    AppendComponentsInChildren(out, includeInactive);
}

template <class T>
void SceneObject::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    auto collect = [&out, includeInactive](const SceneObject& o, auto& self) -> void {
        o.GetComponents<T>(out);
        for (const auto& child : o._children.Items()) {
            if (!includeInactive && !child->_activeSelf) continue;
            self(*child, self);
        }
    };
    collect(*this, collect);
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (!includeInactive && !o->ActiveInHierarchy()) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class F>
void SceneObject::ForEachInHierarchy(F&& visit, bool includeInactive) {
    if (!includeInactive && !_activeSelf) return;
    visit(*this);
    // Index loop: a visitor may add children.
    for (std::size_t i = 0; i < _children.Size(); ++i) _children[i].ForEachInHierarchy(visit, includeInactive);
}

}  // namespace engine

#include "engine/core/ComponentLookups.h"
