#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

class Transform;
class SceneObject;

namespace detail {
/// The transform of the scene object `object` (which must be a SceneObject).
Transform* TransformOf(Object* object);
/// The scene object anchor of a transform.
const std::shared_ptr<ObjectAnchor>& AnchorOf(Transform* transform);
}  // namespace detail

/// A reference to a scene object or component that becomes empty once the target is
/// destroyed. This is what editor-set references and any long-lived pointer to a scene
/// object should be. `T` is SceneObject, a Component class or Transform (which refers
/// to its scene object).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    /// The target, or nullptr when unset or destroyed.
    T* Get() const {
        if (!_anchor || _anchor->target == nullptr) return nullptr;
        return Resolve(_anchor->target);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// Points at another target (nullptr clears).
    void Reset(T* target = nullptr) {
        if (target == nullptr) {
            _anchor.reset();
        } else if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>) {
            _anchor = detail::AnchorOf(const_cast<Transform*>(target));
        } else if constexpr (std::is_base_of_v<Object, T>) {
            _anchor = target->Anchor();
        } else {
            // An interface that components implement: find the object behind it.
            Object* object = dynamic_cast<Object*>(target);
            _anchor = object != nullptr ? object->Anchor() : nullptr;
        }
    }

    /// The object this refers to (for remapping references inside a clone).
    Object* Raw() const { return _anchor ? _anchor->target : nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    static T* Resolve(Object* target) {
        if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>) {
            return detail::TransformOf(target);
        } else if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(target);
        } else {
            return dynamic_cast<T*>(target);
        }
    }
    std::shared_ptr<detail::ObjectAnchor> _anchor;
};

}  // namespace engine
