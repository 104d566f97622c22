#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/di/Binding.h"
#include "engine/di/BindingOptions.h"
#include "engine/di/ContextHierarchy.h"
#include "engine/di/TypeName.h"

namespace engine {

class DiContainer;
template <class T>
class TemplateFactory;

/// The first half of a factory binding: factory class F (deriving TemplateFactory<T>) is
/// bound as itself, and FromTemplate names the template each Create() instantiates.
template <class T, class F>
class FactoryBuilder {
public:
    /// Builder for `binding` of the container described by `context`.
    FactoryBuilder(detail::Binding& binding, const std::string& context) : _binding(binding), _context(context) {}

    /// Products are clones of `templateRoot`, which must carry a T on its root.
    BindingOptions<F> FromTemplate(const SceneObject* templateRoot);
    /// Products are clones of the template's root.
    BindingOptions<F> FromTemplate(const Template* productTemplate) {
        return FromTemplate(productTemplate != nullptr ? &productTemplate->Root() : nullptr);
    }
    /// Products are clones of the object that carries `productOnTemplate` (an editor field
    /// naming the template by its product component, say).
    BindingOptions<F> FromTemplate(const T* productOnTemplate) {
        return FromTemplate(productOnTemplate != nullptr ? &productOnTemplate->Owner() : nullptr);
    }

private:
    detail::Binding& _binding;
    const std::string& _context;
};

template <class T, class F>
BindingOptions<F> FactoryBuilder<T, F>::FromTemplate(const SceneObject* templateRoot) {
    static_assert(std::is_base_of_v<TemplateFactory<T>, F>, "a factory class derives TemplateFactory<Product>");
    static_assert(std::is_default_constructible_v<F>, "the container makes factories with their default constructor");
    if (_binding.provide) detail::ThrowBadBinding(_context, _binding, "it is already provided");
    if (templateRoot == nullptr) detail::ThrowBadBinding(_context, _binding, "FromTemplate was given no template");
    if (templateRoot->GetComponent<T>() == nullptr) {
        detail::ThrowBadBinding(_context, _binding,
                                "its template '" + templateRoot->Path() + "' has no " + TypeName<T>() + " on its root");
    }
    _binding.contracts.front().cast = &detail::Upcast<F, F>;
    _binding.concreteName = &TypeName<F>();
    _binding.provide = [templateRoot, anchor = templateRoot->Anchor()](
                           DiContainer& container, const ContextHierarchy&, const detail::Binding& binding) {
        if (anchor->target == nullptr) detail::ThrowBadBinding(container, binding, "its template has been destroyed");
        auto factory = std::make_shared<F>();
        static_cast<TemplateFactory<T>&>(*factory).SetUp(container, *templateRoot);
        detail::Provided provided;
        provided.instance = factory.get();
        provided.injectable = detail::InjectableOf(factory.get());
        provided.owned = std::move(factory);
        return provided;
    };
    return BindingOptions<F>(_binding);
}

}  // namespace engine
