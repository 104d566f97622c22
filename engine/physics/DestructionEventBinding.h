#pragma once

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

/// Where a destruction kit sends one kind of event: an operation, by name, of the
/// components on a target object (as content authors it:
/// `{ "target": "House/Upper", "operation": "ShatterRigidOnActivationEvent" }`).
struct DestructionEventBinding {
    /// The object whose components answer the operation.
    Ref<SceneObject> target;
    /// The operation's name, as the receiving class lists it.
    std::string operation;

    /// Editor fields: target, operation.
    static void DescribeFields(FieldSet<DestructionEventBinding>& f) {
        f.Field("target", &DestructionEventBinding::target);
        f.Field("operation", &DestructionEventBinding::operation);
    }
};

}  // namespace engine
