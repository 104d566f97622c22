#pragma once

#include "engine/core/Component.h"

namespace engine {

class Composition;
class DiContainer;

/// Base of the components that mark a dependency context (ProjectContext, SceneContext,
/// ObjectContext). The Composition module builds the context's container, owns it, and
/// tears it down; the component gives access to it and names the installers.
class Context : public Component {
public:
    /// The context's container while it exists (after composition, before teardown), else
    /// nullptr.
    DiContainer* Container() const { return _container; }

private:
    friend class Composition;

    // Runs the Installer components of this object, in component order.
    void RunInstallers(DiContainer& container) const;

    DiContainer* _container = nullptr;
};

}  // namespace engine
