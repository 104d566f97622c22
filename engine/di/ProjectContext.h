#pragma once

#include "engine/core/ComponentType.h"
#include "engine/di/Context.h"

namespace engine {

/// Marks the application-wide context on the root of the template given to
/// Composition::SetProjectTemplate. It is built once per world, before the first scene with a
/// SceneContext is composed, kept across scene loads and never disposed; every scene context
/// looks up into it.
class ProjectContext final : public Context {
    LONGSHOT_COMPONENT(ProjectContext)
};

}  // namespace engine
