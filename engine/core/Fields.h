#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;

/// Original → copy, for every scene object and component of a cloned hierarchy.
using CloneMap = std::unordered_map<const Object*, Object*>;

/// How the engine copies one kind of editor field when a template is cloned. The default
/// copies the value; references are pointed into the clone where their target was part of
/// the cloned hierarchy, and containers do this for each element.
template <class V, class = void>
struct FieldTraits {
    static void Remap(V&, const CloneMap&) {}
};

template <class T>
struct FieldTraits<Ref<T>> {
    static void Remap(Ref<T>& ref, const CloneMap& map) {
        Object* raw = ref.Raw();
        if (raw == nullptr) return;
        auto it = map.find(raw);
        if (it == map.end()) return;  // points outside the clone: keep as is
        if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>) {
            ref.Reset(detail::TransformOf(it->second));
        } else if constexpr (std::is_base_of_v<Object, T>) {
            ref.Reset(static_cast<T*>(it->second));
        } else {
            ref.Reset(dynamic_cast<T*>(it->second));
        }
    }
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static void Remap(std::vector<V>& values, const CloneMap& map) {
        for (V& v : values) FieldTraits<V>::Remap(v, map);
    }
};

template <class K, class V>
struct FieldTraits<std::map<K, V>> {
    static void Remap(std::map<K, V>& values, const CloneMap& map) {
        for (auto& [key, v] : values) FieldTraits<V>::Remap(v, map);
    }
};

/// One editor field of a component class, type-erased.
struct FieldInfo {
    std::string name;  ///< the field's name as authored content spells it
    /// Copies the field from `source` to `target` (same class), remapping references.
    std::function<void(Component& target, const Component& source, const CloneMap& map)> copy;
};

/// The editor fields a component class declares, in declaration order. A class lists them
/// once, beside its members, in a static `DescribeFields(FieldSet<Class>&)`.
template <class C>
class FieldSet {
public:
    /// Declares the member `member` as the editor field `name`.
    template <class V>
    FieldSet& Field(std::string name, V C::*member) {
        _fields.push_back(FieldInfo{std::move(name), [member](Component& target, const Component& source,
                                                               const CloneMap& map) {
                                        C& t = static_cast<C&>(target);
                                        t.*member = static_cast<const C&>(source).*member;
                                        FieldTraits<V>::Remap(t.*member, map);
                                    }});
        return *this;
    }

    /// The declared fields.
    std::vector<FieldInfo>& Fields() { return _fields; }

private:
    std::vector<FieldInfo> _fields;
};

}  // namespace engine
