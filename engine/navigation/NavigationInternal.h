#pragma once

// Private to engine/navigation (and its benchmark): the Detour objects behind a
// NavigationWorld. Game code never includes this header.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

struct NavMeshBuildInput;
struct NavMeshBuildSettings;

namespace detail {

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct NavMeshQueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;
using NavMeshQueryPtr = std::unique_ptr<dtNavMeshQuery, NavMeshQueryDeleter>;
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

/// A finished build, not yet in use.
struct BuiltNavMesh {
    NavMeshPtr mesh;        ///< the mesh; empty when the level has no walkable ground
    int polygonCount = 0;   ///< polygons in the mesh
    std::string error;      ///< why the build failed, empty on success
    std::vector<unsigned char> tileData;  ///< the tile as built, when asked for (before Detour links it)
};

/// Builds a single-tile mesh from a snapshot of the level. Touches nothing but its
/// arguments, so it may run on any thread.
/// With `keepTileData`, a copy of the tile as built is kept in the result (for baking).
BuiltNavMesh BuildNavMesh(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings,
                          bool keepTileData = false);
/// Puts a baked tile into a mesh of its own (the tile is copied); an empty mesh and an error
/// when Detour refuses it.
BuiltNavMesh LoadNavMeshTile(const std::vector<unsigned char>& tile, int polygonCount);

/// A build running on a background thread.
struct PendingBuild {
    std::future<BuiltNavMesh> result;  ///< the mesh, once the build ends
};

/// The Detour side of a NavigationWorld.
struct NavigationEngine {
    NavMeshPtr mesh;          ///< the installed mesh, or empty
    NavMeshQueryPtr query;    ///< queries on the installed mesh (main thread only)
    CrowdPtr crowd;           ///< the agents moving on it
    dtQueryFilter filter;     ///< every polygon walkable, every cost 1
    int polygonCount = 0;     ///< polygons in the installed mesh
    int crowdCapacity = 0;    ///< agents the crowd has room for
    float crowdMaxRadius = 0; ///< largest agent radius the crowd was made for
};

/// Detour takes positions as three floats, x y z, as our vectors store them.
inline const float* ToDetour(const Vector3& v) { return &v.x; }
/// A Detour position as a vector.
inline Vector3 FromDetour(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace detail
}  // namespace engine
