#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

/// One level's navigation mesh, baked as the game would build it at that level's start.
struct BakedLevel {
    int level = 0;                       ///< zero-based level index
    std::string surface;                 ///< the NavMeshSurface, for messages
    std::string path;                    ///< the surface's bakedMesh, a content path ("" when unset)
    std::vector<unsigned char> bytes;    ///< the file's bytes as they should be (empty: no mesh)
    std::string problem;                 ///< why the level could not be baked, or empty
};

/// Bakes the navigation mesh of every level of the game scene in the content folder `content`:
/// each level is started as a player starts it (from saved progress naming that level, in a
/// temporary data directory), and the mesh is built from the geometry its NavMeshSurface sees
/// at that moment. A bakedMesh file that does not exist yet is first made empty, so that the
/// scene loads; such a level builds its mesh at its start as before and the bake replaces it.
/// Throws std::runtime_error when the game cannot be started from the folder at all.
std::vector<BakedLevel> BakeLevels(const std::filesystem::path& content, bool makeMissingFiles);

/// True when the game scene of `content` has a NavMeshSurface with a bakedMesh (only then is
/// there something to bake or to check).
bool HasBakedMeshes(const std::filesystem::path& content);

}  // namespace tools
