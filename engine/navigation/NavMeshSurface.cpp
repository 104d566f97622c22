/*
 * Puts a navigation mesh in place once per enable, at the next update. It snapshots the active
 * sources and hashes them with the settings; a usable baked mesh with the same hash is installed,
 * otherwise the same snapshot is built on the spot.
 */
#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavigationWorld.h"

namespace engine {

void NavMeshSurface::DescribeFields(FieldSet<NavMeshSurface>& f) { f.Optional("bakedMesh", &NavMeshSurface::_bakedMesh); }

void NavMeshSurface::OnUpdate() {
    if (!_pending) return;
    // Cleared before the work, so a failed build is not repeated every update.
    _pending = false;
    NavigationWorld& navigation = GetWorld().GetModule<NavigationWorld>();
    _lastSources = navigation.CollectSources();
    _lastSourceHash = NavMeshData::SourceHashOf(_lastSources, navigation.Settings());
    _usedBaked = false;
    if (_bakedMesh) {
        const std::string rebuild = "; building the navigation mesh now instead (run longshot-bake-navmesh)";
        if (!_bakedMesh->Problem().empty()) {
            Log::Warning(Describe() + ": the baked mesh " + _bakedMesh->Path() + " cannot be used (" +
                         _bakedMesh->Problem() + ")" + rebuild);
        } else if (_bakedMesh->SourceHash() != _lastSourceHash) {
            Log::Warning(Describe() + ": the baked mesh " + _bakedMesh->Path() +
                         " was made from other level geometry or settings than those in place" + rebuild);
        } else if (navigation.UseBakedMesh(*_bakedMesh)) {
            _built = true;
            _usedBaked = true;
            return;
        }
    }
    // Also reached when UseBakedMesh returns false. If this build yields no mesh, the previously
    // installed one is cleared too.
    _built = navigation.Build(_lastSources);
    if (!_built) Log::Warning(Describe() + ": no walkable ground is active, so no navigation mesh was built");
}

}  // namespace engine
