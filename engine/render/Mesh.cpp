/*
 * Takes over the vertex and index arrays and refuses any set that does not fit together, so a
 * constructed mesh can be indexed without further checks.
 */
#include "engine/render/Mesh.h"

#include <stdexcept>
#include <utility>

namespace engine {

// The box is computed from the member, not the parameter, which has been moved from by then; this
// relies on _bounds being declared after _positions.
Mesh::Mesh(std::string name, std::vector<Vector3> positions, std::vector<Vector3> normals, std::vector<Vector2> uvs,
           std::vector<std::uint32_t> indices)
    : _name(std::move(name)),
      _positions(std::move(positions)),
      _normals(std::move(normals)),
      _uvs(std::move(uvs)),
      _indices(std::move(indices)),
      _bounds(Bounds::Enclosing(_positions)) {
    const auto fail = [this](const std::string& problem) {
        throw std::invalid_argument("mesh '" + _name + "': " + problem);
    };
    if (_normals.size() != _positions.size()) {
        fail(std::to_string(_normals.size()) + " normals for " + std::to_string(_positions.size()) + " vertices");
    }
    if (_uvs.size() != _positions.size()) {
        fail(std::to_string(_uvs.size()) + " uvs for " + std::to_string(_positions.size()) + " vertices");
    }
    if (_indices.size() % 3 != 0) fail(std::to_string(_indices.size()) + " indices do not make whole triangles");
    for (std::size_t i = 0; i < _indices.size(); ++i) {
        // With 4 vertices the highest valid index is 3; an empty vertex list accepts only an empty
        // index list.
        if (_indices[i] >= _positions.size()) {
            fail("index " + std::to_string(i) + " is " + std::to_string(_indices[i]) + ", past the last of " +
                 std::to_string(_positions.size()) + " vertices");
        }
    }
}

}  // namespace engine
