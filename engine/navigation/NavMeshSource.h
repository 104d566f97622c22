#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/navigation/NavMeshSourceKind.h"

namespace engine {

struct NavMeshBuildInput;

/// Marks level geometry for the navigation mesh: a box in the object's local space
/// (floors, walls, crates), or triangles handed over from code. Walkable sources give the
/// mesh its ground (the top of a box); obstacles carve their volume out of it. Sources count
/// while enabled and active when NavigationWorld builds; moving one afterwards changes
/// nothing until the next build.
class NavMeshSource final : public Component {
    LONGSHOT_COMPONENT(NavMeshSource)
public:
    /// Editor fields: kind, center, size (all optional).
    static void DescribeFields(FieldSet<NavMeshSource>& f) {
        f.Optional("kind", &NavMeshSource::_kind);
        f.Optional("center", &NavMeshSource::_center);
        f.Optional("size", &NavMeshSource::_size);
    }

    // --- Shape -----------------------------------------------------------------------------
    /// Whether the source is ground or an obstacle (default ground).
    NavMeshSourceKind Kind() const { return _kind; }
    void SetKind(NavMeshSourceKind kind) { _kind = kind; }
    /// Centre of the box in the object's local space, local units.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center) { _center = center; }
    /// Full extent of the box along each local axis, local units (the object's scale applies).
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size) { _size = size; }
    /// Replaces the box with triangles in the object's local space, three corner indices
    /// each; ground triangles face up where cross(b - a, c - a) does. Throws on a bad index.
    void SetTriangles(std::vector<Vector3> corners, std::vector<int> indices);
    /// Goes back to the box.
    void ClearTriangles();
    /// True when the source gives triangles instead of its box.
    bool HasTriangles() const { return !_indices.empty(); }

    /// Appends the source's geometry, in world space as its transform now places it.
    void AppendTo(NavMeshBuildInput& input) const;

private:
    NavMeshSourceKind _kind = NavMeshSourceKind::Walkable;
    Vector3 _center{0.0f};
    Vector3 _size{1.0f};
    std::vector<Vector3> _corners;
    std::vector<int> _indices;
};

}  // namespace engine
