#pragma once

#include <type_traits>
#include <utility>

#include "engine/di/Binding.h"
#include "engine/di/IInjectable.h"
#include "engine/di/TypeName.h"

namespace engine {

/// What can still be said about a binding once its provider is known: when its object is
/// made, what runs after that, and which receivers it serves. `C` is the bound class.
template <class C>
class BindingOptions {
public:
    /// Options of `binding` (made by a BindingBuilder or FactoryBuilder).
    explicit BindingOptions(detail::Binding& binding) : _binding(binding) {}

    /// Every binding is one instance within its container; this spells it out where an
    /// installer reads better with it.
    BindingOptions& AsSingle() { return *this; }

    /// Makes the object when the context starts instead of on the first request. Bindings
    /// that take a role (initializable, disposable, tickable), instances and components from
    /// the hierarchy are made at start already.
    BindingOptions& NonLazy() {
        _binding.nonLazy = true;
        return *this;
    }

    /// Runs `callback(object)` once, when the binding first provides its object; for objects
    /// the container makes, right after they were injected.
    template <class F>
    BindingOptions& OnInstantiated(F callback) {
        static_assert(std::is_invocable_v<F&, C&>, "the callback takes the bound class by reference");
        _binding.onInstantiated = [cb = std::move(callback)](void* instance) mutable { cb(*static_cast<C*>(instance)); };
        return *this;
    }

    /// Serves only receivers of class R (or derived from it). For other receivers, and for
    /// requests without a receiver, the lookup goes on as if this binding did not exist.
    template <class R>
    BindingOptions& WhenInjectedInto() {
        static_assert(std::is_base_of_v<IInjectable, R>, "only classes that are injected receive bindings");
        _binding.condition = [](const IInjectable* receiver) { return dynamic_cast<const R*>(receiver) != nullptr; };
        _binding.conditionName = &TypeName<R>();
        return *this;
    }

private:
    detail::Binding& _binding;
};

}  // namespace engine
