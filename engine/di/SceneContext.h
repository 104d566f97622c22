#pragma once

#include "engine/core/ComponentType.h"
#include "engine/di/Context.h"

namespace engine {

/// Marks the context of the scene it is in (at most one per scene). Its container searches the
/// whole scene for components, lives as long as one load of the scene and looks up into the
/// application-wide context.
class SceneContext final : public Context {
    LONGSHOT_COMPONENT(SceneContext)
};

}  // namespace engine
