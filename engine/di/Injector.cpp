/*
 * Names an injection receiver for messages: components describe themselves, other objects give
 * their run-time type.
 */
#include "engine/di/Injector.h"

#include "engine/core/Component.h"

namespace engine {

std::string Injector::ReceiverName() const {
    if (const auto* component = dynamic_cast<const Component*>(&_receiver)) return component->Describe();
    return TypeName(typeid(_receiver));
}

}  // namespace engine
