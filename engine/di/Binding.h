#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"
#include "engine/di/IInjectable.h"

namespace engine {

class ContextHierarchy;
class DiContainer;

namespace detail {

/// One type a binding answers requests for.
struct Contract {
    std::type_index type;      ///< the requested type
    const std::string* name;   ///< its readable name
    /// Turns the bound object's address (as its own class) into this type's address; null
    /// until the binding says what provides the object.
    void* (*cast)(void* concrete) = nullptr;
};

/// What a provider hands back the first time a binding is asked for its object.
struct Provided {
    void* instance = nullptr;              ///< the object, as its own class
    const Object* object = nullptr;        ///< the same object when it is a scene object or component
    IInjectable* injectable = nullptr;     ///< set for objects the container made and must inject
    std::shared_ptr<void> owned;           ///< set when the container owns the object
};

/// One binding of a container: the types it is bound as, how its single object is provided,
/// and that object once it exists.
struct Binding {
    std::vector<Contract> contracts;            ///< the types it answers for, in declaration order
    const std::string* concreteName = nullptr;  ///< class of the bound object, once known
    /// Provides the object the first time it is needed (errors are thrown from here).
    std::function<Provided(DiContainer&, const ContextHierarchy&, const Binding&)> provide;
    std::function<void(void*)> onInstantiated;  ///< runs once on the object, after injection
    bool (*condition)(const IInjectable* receiver) = nullptr;  ///< null: serves any receiver
    const std::string* conditionName = nullptr;                ///< the receiver class it is restricted to
    bool nonLazy = false;        ///< made when the context starts
    bool initializable = false;  ///< bound as IInitializable
    bool disposable = false;     ///< bound as IDisposable
    bool tickable = false;       ///< bound as ITickable

    void* instance = nullptr;              ///< the object (as its own class) once made
    std::shared_ptr<ObjectAnchor> anchor;  ///< empties when a bound scene object dies
    bool made = false;                     ///< true once the object has been provided
    bool providing = false;                ///< true while the provider runs (catches circles)

    /// The class name if known, else the first type it is bound as.
    const std::string& Name() const { return concreteName != nullptr ? *concreteName : *contracts.front().name; }
};

/// Contract::cast for a bound class C requested as I.
template <class C, class I>
void* Upcast(void* concrete) {
    return static_cast<I*>(static_cast<C*>(concrete));
}

/// The scene object or component behind `instance`, if it is one.
template <class C>
const Object* ObjectOf(C* instance) {
    if constexpr (std::is_base_of_v<Object, C>) {
        return instance;
    } else if constexpr (std::is_polymorphic_v<C>) {
        return dynamic_cast<const Object*>(instance);
    } else {
        return nullptr;
    }
}

/// The interface through which the container injects `instance`, if it has one.
template <class C>
IInjectable* InjectableOf(C* instance) {
    if constexpr (std::is_base_of_v<IInjectable, C>) {
        return instance;
    } else {
        return nullptr;
    }
}

// Error reports for the providers, which are templates and only see a declared container.
[[noreturn]] void ThrowComponentCount(const DiContainer& container, const Binding& binding,
                                      const std::vector<const Object*>& found, bool exactlyOne);
[[noreturn]] void ThrowNoHierarchy(const DiContainer& container, const Binding& binding);
[[noreturn]] void ThrowGetterReturnedNothing(const DiContainer& container, const Binding& binding);
[[noreturn]] void ThrowBadBinding(const std::string& context, const Binding& binding, const std::string& problem);
[[noreturn]] void ThrowBadBinding(const DiContainer& container, const Binding& binding, const std::string& problem);

}  // namespace detail
}  // namespace engine
