#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

/// Builds the world's navigation mesh from the level geometry that is in play: put it on a
/// level's root, and when that level first runs (its first-frame step, once every object
/// under it is alive) the mesh is built from every enabled, active NavMeshSource of the
/// loaded scenes. Levels kept inactive add nothing, so one scene can hold many levels and
/// the mesh is made of the one being played.
class NavMeshSurface final : public Component {
    LONGSHOT_COMPONENT(NavMeshSurface)
public:
    /// No editor fields.
    static void DescribeFields(FieldSet<NavMeshSurface>&) {}

    /// True once this surface has built a mesh that is now in use.
    bool Built() const { return _built; }

protected:
    void OnStart() override;

private:
    bool _built = false;
};

}  // namespace engine
