#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/math/Bounds.h"

namespace engine {

/// Triangle geometry the renderer draws: per-vertex positions, normals and texture
/// coordinates, and three vertex indices per triangle. A mesh does not change once made,
/// so every renderer showing it shares one (hold it as std::shared_ptr<const Mesh>).
///
/// Winding: a triangle's front is the side from which its three vertices run
/// counter-clockwise, and every triangle's front faces out of the solid (the side its
/// vertex normals point to). In our left-handed frame that means the component-wise cross
/// product cross(b - a, c - a) of a front-facing triangle a, b, c points *into* the solid,
/// against the normals. Drawn through Camera::ProjectionMatrix unchanged, front faces come
/// out counter-clockwise on screen, which is OpenGL's default front face.
class Mesh {
public:
    /// A mesh called `name` (for messages) from parallel vertex arrays and a triangle list.
    /// Throws std::invalid_argument when normals or uvs do not match the positions in number,
    /// the index count is not a multiple of 3, or an index names no vertex.
    Mesh(std::string name, std::vector<Vector3> positions, std::vector<Vector3> normals, std::vector<Vector2> uvs,
         std::vector<std::uint32_t> indices);

    /// The mesh's name, for messages.
    const std::string& Name() const { return _name; }

    // --- Vertices ---------------------------------------------------------------------------
    /// Vertex positions, local units.
    std::span<const Vector3> Positions() const { return _positions; }
    /// Unit vertex normals, one per position, pointing out of the surface.
    std::span<const Vector3> Normals() const { return _normals; }
    /// Texture coordinates, one per position (0, 0 is the texture's bottom left).
    std::span<const Vector2> Uvs() const { return _uvs; }
    /// Number of vertices.
    int VertexCount() const { return static_cast<int>(_positions.size()); }

    // --- Triangles --------------------------------------------------------------------------
    /// Vertex indices, three per triangle, wound as the class comment says.
    std::span<const std::uint32_t> Indices() const { return _indices; }
    /// Number of triangles.
    int TriangleCount() const { return static_cast<int>(_indices.size() / 3); }

    // --- Extent -----------------------------------------------------------------------------
    /// The box around every vertex, local units.
    const Bounds& LocalBounds() const { return _bounds; }

private:
    std::string _name;
    std::vector<Vector3> _positions;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uvs;
    std::vector<std::uint32_t> _indices;
    Bounds _bounds;
};

}  // namespace engine
