#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/di/Binding.h"
#include "engine/di/BindingOptions.h"
#include "engine/di/ContextHierarchy.h"
#include "engine/di/TypeName.h"

namespace engine {

class DiContainer;

/// The first half of a binding: the types it is bound as (`Contracts`, all answered by the
/// same single object). One of its From / To operations says what provides that object.
template <class... Contracts>
class BindingBuilder {
    using First = std::tuple_element_t<0, std::tuple<Contracts...>>;

public:
    /// Builder for `binding` of the container described by `context`.
    BindingBuilder(detail::Binding& binding, const std::string& context) : _binding(binding), _context(context) {}

    /// A new C made by the container (default-constructed), owned by it, injected right
    /// after construction when it is IInjectable. Components come from a hierarchy or a
    /// template instead.
    template <class C>
    BindingOptions<C> To() {
        static_assert(!std::is_base_of_v<Component, C>,
                      "components are not made by the container: bind them from the hierarchy or a template");
        static_assert(std::is_default_constructible_v<C>, "the container makes objects with their default constructor");
        return Provide<C>(
            [](DiContainer&, const ContextHierarchy&, const detail::Binding&) {
                auto made = std::make_shared<C>();
                detail::Provided provided;
                provided.instance = made.get();
                provided.injectable = detail::InjectableOf(made.get());
                provided.owned = std::move(made);
                return provided;
            },
            false);
    }

    /// An existing object, handed out as it is (not injected, not owned).
    template <class C>
    BindingOptions<C> FromInstance(C* instance) {
        static_assert(!std::is_const_v<C>, "bound objects are handed out as modifiable references");
        if (instance == nullptr) detail::ThrowBadBinding(_context, _binding, "FromInstance was given no instance");
        return Provide<C>(
            [instance](DiContainer&, const ContextHierarchy&, const detail::Binding&) {
                detail::Provided provided;
                provided.instance = instance;
                provided.object = detail::ObjectOf(instance);
                return provided;
            },
            true);
    }

    /// The one C component in the context's hierarchy, inactive objects included. None, or
    /// two or more, is a CompositionError when the context starts. C defaults to the first
    /// type bound as (which may be an interface that components implement).
    template <class C = First>
    BindingOptions<C> FromComponentInHierarchy() {
        return Provide<C>(
            [](DiContainer& container, const ContextHierarchy& hierarchy, const detail::Binding& binding) {
                return FromHierarchy<C>(container, hierarchy, binding, true);
            },
            true);
    }

    /// The first C component in the context's hierarchy (depth first), inactive objects
    /// included. None is a CompositionError when the context starts.
    template <class C = First>
    BindingOptions<C> FromFirstComponentInHierarchy() {
        return Provide<C>(
            [](DiContainer& container, const ContextHierarchy& hierarchy, const detail::Binding& binding) {
                return FromHierarchy<C>(container, hierarchy, binding, false);
            },
            true);
    }

    /// The object returned by `getter(container)` (a pointer or a reference), called once, on
    /// the first request. A getter that returns nothing is a CompositionError.
    template <class F>
    auto FromMethod(F getter) {
        using Result = std::invoke_result_t<F&, DiContainer&>;
        static_assert(std::is_pointer_v<Result> || std::is_lvalue_reference_v<Result>,
                      "the getter returns a pointer or a reference to the bound object");
        using C = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<Result>>>;
        return Provide<C>(
            [g = std::move(getter)](DiContainer& container, const ContextHierarchy&,
                                    const detail::Binding& binding) mutable {
                C* instance = nullptr;
                if constexpr (std::is_pointer_v<Result>) {
                    instance = const_cast<C*>(g(container));
                } else {
                    instance = const_cast<C*>(&g(container));
                }
                if (instance == nullptr) detail::ThrowGetterReturnedNothing(container, binding);
                detail::Provided provided;
                provided.instance = instance;
                provided.object = detail::ObjectOf(instance);
                return provided;
            },
            false);
    }

private:
    template <class C>
    static detail::Provided FromHierarchy(const DiContainer& container, const ContextHierarchy& hierarchy,
                                          const detail::Binding& binding, bool exactlyOne);

    template <class C, class P>
    BindingOptions<C> Provide(P&& provide, bool nonLazy) {
        static_assert((std::is_convertible_v<C*, Contracts*> && ...),
                      "the bound class must derive from every type it is bound as");
        if (_binding.provide) detail::ThrowBadBinding(_context, _binding, "it is already provided");
        std::size_t i = 0;
        ((_binding.contracts[i++].cast = &detail::Upcast<C, Contracts>), ...);
        _binding.concreteName = &TypeName<C>();
        _binding.provide = std::forward<P>(provide);
        _binding.nonLazy = _binding.nonLazy || nonLazy;
        return BindingOptions<C>(_binding);
    }

    detail::Binding& _binding;
    const std::string& _context;
};

template <class... Contracts>
template <class C>
detail::Provided BindingBuilder<Contracts...>::FromHierarchy(const DiContainer& container,
                                                             const ContextHierarchy& hierarchy,
                                                             const detail::Binding& binding, bool exactlyOne) {
    if (!hierarchy.IsSet()) detail::ThrowNoHierarchy(container, binding);
    C* found = nullptr;
    if (exactlyOne) {
        const std::vector<C*> all = hierarchy.FindAll<C>();
        if (all.size() != 1) {
            std::vector<const Object*> objects;
            for (C* c : all) objects.push_back(detail::ObjectOf(c));
            detail::ThrowComponentCount(container, binding, objects, true);
        }
        found = all.front();
    } else {
        found = hierarchy.FindFirst<C>();
        if (found == nullptr) detail::ThrowComponentCount(container, binding, {}, false);
    }
    detail::Provided provided;
    provided.instance = found;
    provided.object = detail::ObjectOf(found);
    return provided;
}

}  // namespace engine
