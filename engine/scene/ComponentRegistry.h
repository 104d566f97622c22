#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

/// The component classes that content files may name, by class name. Each module registers
/// its classes once at start-up (before any content is loaded); lookups are then read-only
/// and safe from the background loading thread.
class ComponentRegistry {
public:
    /// Registers component class C under its class name. Registering twice is harmless.
    template <class C>
    static void Register() {
        Add(C::StaticType());
    }
    /// Registers a component type.
    static void Add(const ComponentType& type);
    /// The type named `name`, or nullptr.
    static const ComponentType* Find(std::string_view name);
    /// Every registered name, sorted (for messages).
    static std::vector<std::string> Names();
};

}  // namespace engine
