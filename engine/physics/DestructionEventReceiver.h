#pragma once

#include "engine/physics/DestructionEventTable.h"

namespace engine {

/// What a destruction kit looks for on the components of an event's target object.
/// Components do not implement it by hand: they derive DestructionEventReceiverOf.
class DestructionEventReceiver {
public:
    virtual ~DestructionEventReceiver() = default;

    /// The operations this component's class answers to.
    virtual const DestructionEventTable& DestructionEventOperations() const = 0;

protected:
    DestructionEventReceiver() = default;
    DestructionEventReceiver(const DestructionEventReceiver&) = default;
    DestructionEventReceiver& operator=(const DestructionEventReceiver&) = default;
};

}  // namespace engine
