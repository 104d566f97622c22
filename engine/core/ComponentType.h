#pragma once

#include <type_traits>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class Component;

/// What the engine knows about one component class: its name, how to make a blank one and
/// its editor fields. Each component class gets one through LONGSHOT_COMPONENT.
class ComponentType {
public:
    /// Builds the type of component class `C` named `name`.
    template <class C>
    static ComponentType Make(std::string name) {
        ComponentType type;
        type._name = std::move(name);
        type._create = [] { return std::unique_ptr<Component>(new C()); };
        type._self = [](Component* c) -> void* { return static_cast<C*>(c); };
        type._fields = DescribeFieldsOf<C>();
        return type;
    }

    /// The class name.
    const std::string& Name() const { return _name; }
    /// A new component of this class with its default field values, not attached to anything.
    std::unique_ptr<Component> Create() const { return _create(); }
    /// The editor fields, in declaration order.
    const std::vector<FieldInfo>& Fields() const { return _fields; }
    /// The address the fields' functions expect for a component of this class.
    void* Self(Component& component) const { return _self(&component); }
    const void* Self(const Component& component) const { return _self(const_cast<Component*>(&component)); }
    /// The field named `name`, or nullptr.
    const FieldInfo* FindField(std::string_view name) const {
        for (const FieldInfo& f : _fields) {
            if (f.name == name) return &f;
        }
        return nullptr;
    }

private:
    std::string _name;
    std::function<std::unique_ptr<Component>()> _create;
    void* (*_self)(Component*) = nullptr;
    std::vector<FieldInfo> _fields;
};

}  // namespace engine

/// Gives a component class its ComponentType. Put it at the top of the class body:
///     class Spinner : public engine::Component { LONGSHOT_COMPONENT(Spinner) public: ... };
#define LONGSHOT_COMPONENT(ClassName)                                                          \
public:                                                                                        \
    static const ::engine::ComponentType& StaticType() {                                       \
        static const ::engine::ComponentType type = ::engine::ComponentType::Make<ClassName>(#ClassName); \
        return type;                                                                           \
    }                                                                                          \
    const ::engine::ComponentType& Type() const override { return StaticType(); }             \
    /* In the frame loop's list only if this class or one between it and Component has an   \
       OnStart, OnUpdate or OnLateUpdate of its own: a collider or a renderer costs nothing  \
       per frame. */                                                                           \
    bool InFrameLoop() const override {                                                        \
        using Plain = void (::engine::Component::*)();                                         \
        return !std::is_same_v<decltype(&ClassName::OnStart), Plain> ||                        \
               !std::is_same_v<decltype(&ClassName::OnUpdate), Plain> ||                       \
               !std::is_same_v<decltype(&ClassName::OnLateUpdate), Plain>;                     \
    }                                                                                          \
                                                                                               \
private:
