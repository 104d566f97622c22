#pragma once

#include "engine/core/ComponentType.h"
#include "engine/di/Context.h"

namespace engine {

/// Marks a small context of its own object (each agent, say): its container searches the object
/// and its descendants, looks up into the nearest enclosing object context or else the scene
/// context, injects the components of that hierarchy, and is disposed when the scene unloads or
/// the object is destroyed.
class ObjectContext final : public Context {
    LONGSHOT_COMPONENT(ObjectContext)
};

}  // namespace engine
