#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Mesh.h"

namespace engine {

/// The mesh file format under content/meshes/ (written by tools/fracture):
///
///     { "mesh": "crate/piece_03",
///       "positions": [x, y, z, ...], "normals": [x, y, z, ...], "uvs": [u, v, ...],
///       "triangles": [a, b, c, ...],
///       "hull": [x, y, z, ...], "volume": 0.042 }
///
/// Numbers follow one another flat; "normals" and "uvs" are optional (flat normals and
/// zero uvs are made without them). "hull" (the corner points for a convex collider) and
/// "volume" (cubic world units) are for physics and tools; the renderer ignores them.
class MeshFile {
public:
    MeshFile() = delete;
    /// Builds the mesh of a parsed file; throws std::invalid_argument naming `where`.
    static Mesh FromJson(const nlohmann::json& file, const std::string& where);
};

}  // namespace engine
