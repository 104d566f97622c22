#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/navigation/NavMeshBuildInput.h"

namespace engine {

class NavMeshData;

/// Puts the world's navigation mesh in place when it comes to life: put it on the root of a
/// level's content, which is activated when the level is chosen, so the mesh is that of the
/// level's NavMeshSources (and whatever else is active) at that moment. The work waits for
/// the surface's next update step, so the whole hierarchy activated with it counts; agents
/// move after that step, on the new mesh. Each enable does it again, replacing the mesh.
///
/// A surface with a `bakedMesh` (made by longshot-bake-navmesh when content is made) uses it
/// when it was baked from exactly the geometry and settings in place now, which costs next to
/// nothing; otherwise, and without one, it builds the mesh there and then, which costs a level
/// start tens of milliseconds, and says so in a warning when a baked mesh was there but unfit.
class NavMeshSurface final : public Component {
    LONGSHOT_COMPONENT(NavMeshSurface)
public:
    /// Editor field: bakedMesh (optional).
    static void DescribeFields(FieldSet<NavMeshSurface>& f);

    /// True when the last build made a mesh.
    bool IsBuilt() const { return _built; }
    /// True when the mesh in use came from the baked file rather than a build.
    bool UsedBakedMesh() const { return _usedBaked; }
    /// The baked mesh, if one is set.
    const std::shared_ptr<const NavMeshData>& BakedMesh() const { return _bakedMesh; }
    void SetBakedMesh(std::shared_ptr<const NavMeshData> baked) { _bakedMesh = std::move(baked); }
    /// The geometry the mesh in use was made for (empty before the first build).
    const NavMeshBuildInput& LastSources() const { return _lastSources; }
    /// NavMeshData::SourceHashOf that geometry and the settings it was made with.
    std::uint64_t LastSourceHash() const { return _lastSourceHash; }

protected:
    void OnEnable() override { _pending = true; }
    void OnUpdate() override;

private:
    std::shared_ptr<const NavMeshData> _bakedMesh;
    NavMeshBuildInput _lastSources;
    std::uint64_t _lastSourceHash = 0;
    bool _pending = false;
    bool _built = false;
    bool _usedBaked = false;
};

}  // namespace engine
