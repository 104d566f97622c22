#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

// Vertex and index arrays being filled for one mesh.
struct Builder {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;

    std::uint32_t Add(const Vector3& position, const Vector3& normal, const Vector2& uv) {
        positions.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    Mesh Finish(std::string name) {
        return Mesh(std::move(name), std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
    }
};

// One ring of a shape turned around the y axis: its height, its distance from the axis,
// the normal's part along the axis and away from it, and the texture's v there.
struct Ring {
    float y;
    float radius;
    float normalOut;
    float normalUp;
    float v;
};

void RequirePositive(float value, const char* what) {
    if (!(std::isfinite(value) && value > 0.0f)) {
        throw std::invalid_argument(std::string("a primitive's ") + what + " must be positive and finite, not " +
                                    std::to_string(value));
    }
}

void RequireSegments(int segments, const char* what) {
    if (segments < PrimitiveMesh::MinSegments) {
        throw std::invalid_argument(std::string("a primitive needs at least ") +
                                    std::to_string(PrimitiveMesh::MinSegments) + " " + what + ", not " +
                                    std::to_string(segments));
    }
}

// Point on a ring at slice `i` of `segments`. Slice angles grow from +z towards +x, which
// seen from outside runs to the left; the texture's u runs the other way so pictures are
// not mirrored.
Vector3 AroundY(float radius, float y, int i, int segments) {
    const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    return {radius * std::sin(angle), y, radius * std::cos(angle)};
}

// Adds the surface swept by `rings` (top first) turned around y, and stitches each pair of
// neighbouring rings into quads. Rings of zero radius are poles: their quads collapse to
// one triangle each.
void Lathe(Builder& mesh, const std::vector<Ring>& rings, int segments) {
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (const Ring& ring : rings) {
        for (int i = 0; i <= segments; ++i) {
            const Vector3 position = AroundY(ring.radius, ring.y, i, segments);
            const Vector3 normal = glm::normalize(AroundY(ring.normalOut, ring.normalUp, i, segments));
            mesh.Add(position, normal, {1.0f - static_cast<float>(i) / static_cast<float>(segments), ring.v});
        }
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const std::uint32_t top = first + static_cast<std::uint32_t>(r) * stride;
        const std::uint32_t bottom = top + stride;
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            // Corners in the slice's own frame, where +i runs left as seen from outside.
            const std::uint32_t bottomLeft = bottom + i + 1;
            const std::uint32_t bottomRight = bottom + i;
            const std::uint32_t topLeft = top + i + 1;
            const std::uint32_t topRight = top + i;
            if (rings[r + 1].radius > 0.0f) mesh.Triangle(bottomLeft, bottomRight, topRight);
            if (rings[r].radius > 0.0f) mesh.Triangle(bottomLeft, topRight, topLeft);
        }
    }
}

// A flat disc at height y facing up (+1) or down (-1): a centre and a ring of `segments`.
void Cap(Builder& mesh, float radius, float y, float facing, int segments) {
    const Vector3 normal{0.0f, facing, 0.0f};
    const std::uint32_t centre = mesh.Add({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const Vector3 position = AroundY(radius, y, i, segments);
        // Planar mapping as seen from outside the cap: u along x, v along z from above and
        // along -z from below.
        mesh.Add(position, normal, {0.5f + position.x / (2.0f * radius), 0.5f + facing * position.z / (2.0f * radius)});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t here = centre + 1 + static_cast<std::uint32_t>(i);
        const std::uint32_t next = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
        // Slice angles turn clockwise seen from above, so the upward cap takes them backwards.
        if (facing > 0.0f) {
            mesh.Triangle(centre, next, here);
        } else {
            mesh.Triangle(centre, here, next);
        }
    }
}

}  // namespace

// --- Shared shapes ------------------------------------------------------------------------

const std::shared_ptr<const Mesh>& PrimitiveMesh::Get(PrimitiveType type) {
    // Built together on first use; a function-local static is initialised once even with
    // several threads asking.
    static const std::array<std::shared_ptr<const Mesh>, 6> shapes{
        nullptr,
        std::make_shared<const Mesh>(Box()),
        std::make_shared<const Mesh>(Sphere()),
        std::make_shared<const Mesh>(Capsule()),
        std::make_shared<const Mesh>(Cylinder()),
        std::make_shared<const Mesh>(Plane()),
    };
    const auto index = static_cast<std::size_t>(type);
    return index < shapes.size() ? shapes[index] : shapes[0];
}

// --- Generators ---------------------------------------------------------------------------

Mesh PrimitiveMesh::Box(const Vector3& size) {
    RequirePositive(size.x, "width");
    RequirePositive(size.y, "height");
    RequirePositive(size.z, "depth");
    const Vector3 half = size * 0.5f;
    // Each face as its outward normal and the direction that runs right as seen from
    // outside; up is then cross(right, normal), and the face winds counter-clockwise.
    const std::array<std::array<Vector3, 2>, 6> faces{{
        {{Axis::Right, Axis::Forward}},
        {{-Axis::Right, -Axis::Forward}},
        {{Axis::Up, Axis::Right}},
        {{-Axis::Up, Axis::Right}},
        {{Axis::Forward, -Axis::Right}},
        {{-Axis::Forward, Axis::Right}},
    }};
    Builder mesh;
    for (const auto& [normal, right] : faces) {
        const Vector3 up = glm::cross(right, normal);
        const Vector3 centre = normal * half;
        const Vector3 r = right * half;
        const Vector3 u = up * half;
        const std::uint32_t a = mesh.Add(centre - r - u, normal, {0.0f, 0.0f});
        const std::uint32_t b = mesh.Add(centre + r - u, normal, {1.0f, 0.0f});
        const std::uint32_t c = mesh.Add(centre + r + u, normal, {1.0f, 1.0f});
        const std::uint32_t d = mesh.Add(centre - r + u, normal, {0.0f, 1.0f});
        mesh.Triangle(a, b, c);
        mesh.Triangle(a, c, d);
    }
    return mesh.Finish("Box");
}

Mesh PrimitiveMesh::Sphere(float radius, int segments) {
    RequirePositive(radius, "radius");
    RequireSegments(segments, "segments");
    const int bands = std::max(2, segments / 2);
    std::vector<Ring> rings;
    for (int band = 0; band <= bands; ++band) {
        const float latitude = glm::half_pi<float>() - glm::pi<float>() * static_cast<float>(band) / static_cast<float>(bands);
        // The poles are exactly on the axis so their quads are recognised as triangles.
        const float out = (band == 0 || band == bands) ? 0.0f : std::cos(latitude);
        const float up = std::sin(latitude);
        rings.push_back({radius * up, radius * out, out, up, 1.0f - static_cast<float>(band) / static_cast<float>(bands)});
    }
    Builder mesh;
    Lathe(mesh, rings, segments);
    return mesh.Finish("Sphere");
}

Mesh PrimitiveMesh::Capsule(float radius, float height, int segments) {
    RequirePositive(radius, "radius");
    RequirePositive(height, "height");
    RequireSegments(segments, "segments");
    const float fullHeight = std::max(height, 2.0f * radius);
    const float centreY = fullHeight * 0.5f - radius;  // height of each half sphere's centre
    const int capBands = std::max(2, segments / 4);
    std::vector<Ring> rings;
    const auto addRing = [&](float latitude, float sphereCentreY, bool pole) {
        const float out = pole ? 0.0f : std::cos(latitude);
        const float up = std::sin(latitude);
        const float y = sphereCentreY + radius * up;
        rings.push_back({y, radius * out, out, up, 0.5f + y / fullHeight});
    };
    for (int band = 0; band <= capBands; ++band) {
        const float latitude = glm::half_pi<float>() * (1.0f - static_cast<float>(band) / static_cast<float>(capBands));
        addRing(latitude, centreY, band == 0);
    }
    // Without a straight part the two equators coincide; a second one would only add a
    // band of zero height.
    for (int band = centreY > 0.0f ? 0 : 1; band <= capBands; ++band) {
        const float latitude = -glm::half_pi<float>() * static_cast<float>(band) / static_cast<float>(capBands);
        addRing(latitude, -centreY, band == capBands);
    }
    Builder mesh;
    Lathe(mesh, rings, segments);
    return mesh.Finish("Capsule");
}

Mesh PrimitiveMesh::Cylinder(float radius, float height, int segments) {
    RequirePositive(radius, "radius");
    RequirePositive(height, "height");
    RequireSegments(segments, "segments");
    const float half = height * 0.5f;
    Builder mesh;
    Lathe(mesh, {{half, radius, 1.0f, 0.0f, 1.0f}, {-half, radius, 1.0f, 0.0f, 0.0f}}, segments);
    Cap(mesh, radius, half, 1.0f, segments);
    Cap(mesh, radius, -half, -1.0f, segments);
    return mesh.Finish("Cylinder");
}

Mesh PrimitiveMesh::Plane(const Vector2& size, int divisions) {
    RequirePositive(size.x, "width");
    RequirePositive(size.y, "depth");
    RequireSegments(divisions, "divisions");
    Builder mesh;
    const auto stride = static_cast<std::uint32_t>(divisions + 1);
    for (int row = 0; row <= divisions; ++row) {
        for (int column = 0; column <= divisions; ++column) {
            const Vector2 uv{static_cast<float>(column) / static_cast<float>(divisions),
                             static_cast<float>(row) / static_cast<float>(divisions)};
            mesh.Add({(uv.x - 0.5f) * size.x, 0.0f, (uv.y - 0.5f) * size.y}, Axis::Up, uv);
        }
    }
    // Seen from above (looking down, +z up the view) x runs right and z up.
    for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(divisions); ++row) {
        for (std::uint32_t column = 0; column < static_cast<std::uint32_t>(divisions); ++column) {
            const std::uint32_t a = row * stride + column;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + stride + 1;
            const std::uint32_t d = a + stride;
            mesh.Triangle(a, b, c);
            mesh.Triangle(a, c, d);
        }
    }
    return mesh.Finish("Plane");
}

}  // namespace engine
