/*
 * Collects boxes and triangle lists into one shared vertex array, with separate index lists for
 * ground and obstacles. Each obstacle also yields a volume: the convex outline of its corners on
 * the ground plane plus their lowest and highest y. Repeated calls append, so indices are shifted
 * by the vertex count found on entry.
 */
#include "engine/navigation/NavMeshBuildInput.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

// z-cross of (a - o) and (b - o) on the ground plane.
float Cross2D(const Vector3& o, const Vector3& a, const Vector3& b) {
    // Positive when o, a, b turn from +x towards +z, zero when they lie in line: (0,0), (1,0),
    // (0,1) in x,z gives 1.
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// The convex outline of points on the ground plane (monotone chain), y dropped to 0.
std::vector<Vector3> ConvexOutline(std::vector<Vector3> points) {
    for (Vector3& p : points) p.y = 0.0f;
    std::sort(points.begin(), points.end(),
              [](const Vector3& a, const Vector3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    if (points.size() < 3) return points;
    std::vector<Vector3> hull(2 * points.size());
    std::size_t k = 0;
    // First half of the outline, from the smallest x to the largest. Popping on zero as well drops
    // duplicates and points in the middle of an edge.
    for (const Vector3& p : points) {
        while (k >= 2 && Cross2D(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    // Second half, walking back from the last point but one. The `lower` limit stops it popping
    // points of the first half.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross2D(hull[k - 2], hull[k - 1], points[i]) <= 0.0f) --k;
        hull[k++] = points[i];
    }
    // The walk back ends on the starting point again, so the repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

void AddObstacleVolume(NavMeshBuildInput& input, const std::vector<Vector3>& corners) {
    if (corners.empty()) return;
    NavMeshBuildInput::Obstacle obstacle;
    obstacle.minY = corners.front().y;
    obstacle.maxY = corners.front().y;
    for (const Vector3& c : corners) {
        obstacle.minY = std::min(obstacle.minY, c.y);
        obstacle.maxY = std::max(obstacle.maxY, c.y);
    }
    obstacle.outline = ConvexOutline(corners);
    // A flat sliver carves nothing.
    if (obstacle.outline.size() >= 3) input.obstacles.push_back(std::move(obstacle));
}

}  // namespace

void NavMeshBuildInput::AddBox(const Vector3 (&corners)[8], NavMeshSourceKind kind) {
    // Faces as corner quads; the winding is fixed below, so a mirrored transform works too.
    static constexpr int Faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const int base = static_cast<int>(vertices.size());
    Vector3 centre{0.0f};
    for (const Vector3& c : corners) {
        vertices.push_back(c);
        centre += c * 0.125f;
    }
    std::vector<int>& out = kind == NavMeshSourceKind::Walkable ? walkableTriangles : obstacleTriangles;
    for (const auto& face : Faces) {
        const int tris[2][3] = {{face[0], face[1], face[2]}, {face[0], face[2], face[3]}};
        for (const auto& t : tris) {
            const Vector3& a = corners[t[0]];
            const Vector3& b = corners[t[1]];
            const Vector3& c = corners[t[2]];
            // The normal must point away from the centre, otherwise the last two corners swap. On
            // a unit box at the origin, triangle 0, 2, 6 has normal +x on the x = 0 face, so it is
            // stored as 0, 6, 2.
            const bool outward = glm::dot(glm::cross(b - a, c - a), a - centre) >= 0.0f;
            out.push_back(base + t[0]);
            out.push_back(base + (outward ? t[1] : t[2]));
            out.push_back(base + (outward ? t[2] : t[1]));
        }
    }
    if (kind == NavMeshSourceKind::Obstacle) AddObstacleVolume(*this, std::vector<Vector3>(corners, corners + 8));
}

void NavMeshBuildInput::AddTriangles(const std::vector<Vector3>& corners, const std::vector<int>& indices,
                                     NavMeshSourceKind kind) {
    // Both checks run before anything is appended, so rejected input leaves the lists as they
    // were. Winding is kept as given, unlike in AddBox.
    if (indices.size() % 3 != 0) throw std::invalid_argument("triangle indices come in threes");
    const int count = static_cast<int>(corners.size());
    for (int index : indices) {
        if (index < 0 || index >= count) throw std::out_of_range("triangle index outside the corner list");
    }
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), corners.begin(), corners.end());
    std::vector<int>& out = kind == NavMeshSourceKind::Walkable ? walkableTriangles : obstacleTriangles;
    for (int index : indices) out.push_back(base + index);
    if (kind == NavMeshSourceKind::Obstacle) AddObstacleVolume(*this, corners);
}

}  // namespace engine
