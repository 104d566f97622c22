#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct NavMeshBuildInput;
struct NavMeshBuildSettings;

/// A navigation mesh baked when content is made (longshot-bake-navmesh), kept beside its level
/// so that a level starts without building one: the mesh, and a hash of the level geometry and
/// settings it was built from, so the game can tell whether it still fits.
///
/// File layout (little-endian, no padding):
///
/// | bytes | what |
/// |---|---|
/// | 8 | "LSNAVMSH" |
/// | 4 | format version (FormatVersion) |
/// | 4 | polygon count |
/// | 8 | source hash (SourceHashOf) |
/// | 4 | size N of the mesh data |
/// | N | the mesh: one Detour tile, as Detour's builder wrote it |
/// | 8 | FNV-1a hash of every byte before it |
///
/// The same mesh always gives the same bytes. Reading checks the layout, the checksum and
/// every count and index inside the tile against the tile's own sizes, so a damaged or
/// hostile file is refused with a reason instead of reaching Detour.
class NavMeshData {
public:
    /// The version of the file layout (and of the source hash) this build writes and reads.
    static constexpr std::uint32_t FormatVersion = 1;

    /// An unusable mesh: `Problem()` says why.
    NavMeshData() = default;

    /// Reads a baked file's bytes. Never throws for bad bytes: the result then has a Problem().
    static NavMeshData FromBytes(const std::vector<unsigned char>& bytes);
    /// Builds the mesh of `input` with `settings` as the game would at a level's start; an
    /// unusable result (no walkable ground, a failed build) has a Problem().
    static NavMeshData Bake(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings);
    /// The file's bytes (empty for an unusable mesh).
    std::vector<unsigned char> ToBytes() const;

    /// A hash of everything a build depends on: the geometry, exactly, and the settings.
    static std::uint64_t SourceHashOf(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings);

    /// Empty when the mesh can be used; otherwise why not, for a message.
    const std::string& Problem() const { return _problem; }
    /// The hash of the geometry and settings the mesh was built from.
    std::uint64_t SourceHash() const { return _sourceHash; }
    /// Polygons in the mesh.
    int PolygonCount() const { return _polygonCount; }
    /// The Detour tile (empty for an unusable mesh).
    const std::vector<unsigned char>& Tile() const { return _tile; }

    /// Where the mesh came from (its content path), for messages; empty when made in code.
    const std::string& Path() const { return _path; }
    void SetPath(std::string path) { _path = std::move(path); }

private:
    static NavMeshData Unusable(std::string problem);

    std::string _problem = "no mesh was read";
    std::uint64_t _sourceHash = 0;
    int _polygonCount = 0;
    std::vector<unsigned char> _tile;
    std::string _path;
};

}  // namespace engine
