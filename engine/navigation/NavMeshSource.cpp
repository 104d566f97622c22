/*
 * Turns a source's shape into world-space geometry for a mesh build: its stored triangles if there
 * are any, otherwise the eight corners of its box.
 */
#include "engine/navigation/NavMeshSource.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/navigation/NavMeshBuildInput.h"

namespace engine {

void NavMeshSource::SetTriangles(std::vector<Vector3> corners, std::vector<int> indices) {
    // Both checks run before the members are touched, so a throw leaves the earlier shape in
    // place.
    if (indices.size() % 3 != 0) throw std::invalid_argument("triangle indices come in threes");
    for (int index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= corners.size()) {
            throw std::out_of_range("triangle index outside the corner list");
        }
    }
    _corners = std::move(corners);
    _indices = std::move(indices);
}

void NavMeshSource::ClearTriangles() {
    _corners.clear();
    _indices.clear();
}

void NavMeshSource::AppendTo(NavMeshBuildInput& input) const {
    const Transform& transform = GetTransform();
    if (HasTriangles()) {
        std::vector<Vector3> world;
        world.reserve(_corners.size());
        for (const Vector3& c : _corners) world.push_back(transform.TransformPoint(c));
        input.AddTriangles(world, _indices, _kind);
        return;
    }
    Vector3 corners[8];
    const Vector3 half = _size * 0.5f;
    // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 gives (+1, -1, +1).
    for (int i = 0; i < 8; ++i) {
        const Vector3 sign{(i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f};
        corners[i] = transform.TransformPoint(_center + sign * half);
    }
    input.AddBox(corners, _kind);
}

}  // namespace engine
