#pragma once

#include "engine/core/Component.h"

namespace engine {

class DiContainer;

/// A component that declares bindings for the context on its own object (a ProjectContext,
/// SceneContext or ObjectContext). A context runs its object's installers in component
/// order, once, when its container is built. Concrete installers declare LONGSHOT_COMPONENT
/// and may carry editor fields (config assets, templates) that their bindings hand out.
class Installer : public Component {
public:
    /// Declares this installer's bindings in `container`.
    virtual void InstallBindings(DiContainer& container) = 0;
};

}  // namespace engine
