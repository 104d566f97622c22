#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Builds the world's navigation mesh when it comes to life: put it on the root of a level's
/// content, which is activated when the level is chosen, so the mesh is made from that
/// level's NavMeshSources (and whatever else is active) at that moment. The build waits for
/// the surface's next update step, so the whole hierarchy activated with it counts; agents
/// move after that step, on the new mesh. Each enable builds again, replacing the mesh.
class NavMeshSurface final : public Component {
    LONGSHOT_COMPONENT(NavMeshSurface)
public:
    /// True when the last build made a mesh.
    bool IsBuilt() const { return _built; }

protected:
    void OnEnable() override { _pending = true; }
    void OnUpdate() override;

private:
    bool _pending = false;
    bool _built = false;
};

}  // namespace engine
