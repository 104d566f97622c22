#pragma once

#include <string>
#include <typeinfo>

#include "engine/di/DiContainer.h"
#include "engine/di/IInjectable.h"
#include "engine/di/TypeName.h"

namespace engine {

/// What an IInjectable receives in Inject: requests on behalf of that one receiver. The
/// container knows who asks, so bindings restricted with WhenInjectedInto can answer and
/// errors can name the receiver.
class Injector {
public:
    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

    /// The object bound for T, looked up from the receiver's context outwards. Throws
    /// CompositionError "nothing bound for T (needed by receiver)" when there is none.
    template <class T>
    T& Resolve() {
        return *static_cast<T*>(_container.Find(typeid(T), TypeName<T>(), this, true));
    }
    /// The object bound for T, or nullptr when nothing is bound (an optional dependency).
    template <class T>
    T* TryResolve() {
        return static_cast<T*>(_container.Find(typeid(T), TypeName<T>(), this, false));
    }

    /// The context the receiver is injected from.
    DiContainer& Container() const { return _container; }
    /// The object being injected.
    const IInjectable& Receiver() const { return _receiver; }
    /// "GunController on 'Rig/Gun'" for components, the class name for other objects.
    std::string ReceiverName() const;

private:
    friend class DiContainer;

    Injector(DiContainer& container, const IInjectable& receiver) : _container(container), _receiver(receiver) {}

    DiContainer& _container;
    const IInjectable& _receiver;
};

}  // namespace engine
