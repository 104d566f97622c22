/*
 * Checks the built-in shapes and the mesh type beneath them by measuring their geometry. One table
 * describes each shape with its expected counts, extent and volume or area, and three
 * parameterised tests run over every row: counts and bounds, normals and uvs, then winding and
 * enclosed volume. Each test gets a row index and looks the row up in a table built once. Separate
 * tests cover the shared instances, rejected sizes and mismatched mesh arrays.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveMesh.h"
#include "RenderTestSupport.h"

using engine::Mesh;
using engine::PrimitiveMesh;
using engine::PrimitiveType;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float Pi = glm::pi<float>();

// One row of the table. Closed shapes are judged by volume, the flat plane by area, and both use
// the same field.
struct Shape {
    std::string name;
    Mesh mesh;
    int vertices;      // expected vertex count, -1 when not checked
    int indices;       // expected index count, -1 when not checked
    Vector3 halfSize;  // expected bounds: -halfSize .. +halfSize
    bool closed;       // encloses a solid (everything but the plane)
    float volume;      // the solid's exact volume (closed shapes), or the surface's area
    float tolerance;   // allowed relative shortfall, as the round shapes are faceted
};

// Rows are picked by position, so adding or removing one means changing the range where the suite
// is instantiated. Each name must stay distinct once its punctuation has become underscores.
std::vector<Shape> Shapes() {
    // Radius 0.5 and height 3 leave a straight part of 3 - 2 · 0.5 = 2 over a circle of π · 0.25,
    // and the two caps together make one whole sphere of radius 0.5.
    const float capsuleVolume = Pi * 0.25f * 2.0f + 4.0f / 3.0f * Pi * 0.125f;
    // A box has 4 vertices for each of 6 faces, so edges stay sharp. Round shapes with 16 slices
    // have 17 vertices per ring, because the seam needs both u = 0 and u = 1. The sphere has 9
    // rings: 16 · (2 · 3 + 6 · 6) = 672 indices, the same as 6 · 16 · 7. A plane cut 3 ways has 4
    // · 4 = 16 vertices and 9 · 6 = 54 indices.
    return {
        {"Box 2×3×4", PrimitiveMesh::Box({2.0f, 3.0f, 4.0f}), 24, 36, {1.0f, 1.5f, 2.0f}, true, 24.0f, 1e-5f},
        {"Sphere r2 16", PrimitiveMesh::Sphere(2.0f, 16), 9 * 17, 6 * 16 * 7, Vector3(2.0f), true,
         4.0f / 3.0f * Pi * 8.0f, 0.1f},
        // Poles of each half sphere are single triangles per slice; the 7 bands between are quads.
        {"Capsule r0.5 h3 16", PrimitiveMesh::Capsule(0.5f, 3.0f, 16), 10 * 17, 16 * (2 * 3 + 7 * 6),
         {0.5f, 1.5f, 0.5f}, true, capsuleVolume, 0.1f},
        // No straight part: the two half spheres share one equator ring.
        {"Capsule shorter than its caps", PrimitiveMesh::Capsule(1.0f, 0.5f, 16), 9 * 17, 16 * (2 * 3 + 6 * 6),
         Vector3(1.0f), true,
         4.0f / 3.0f * Pi, 0.1f},
        {"Cylinder r1 h2 16", PrimitiveMesh::Cylinder(1.0f, 2.0f, 16), 2 * 17 + 2 * 17, 16 * 6 + 2 * 16 * 3,
         Vector3(1.0f), true, Pi * 2.0f, 0.05f},
        {"Plane 4×6 by 3", PrimitiveMesh::Plane({4.0f, 6.0f}, 3), 16, 54, {2.0f, 0.0f, 3.0f}, false, 24.0f, 1e-5f},
        {"default Box", *PrimitiveMesh::Get(PrimitiveType::Box), 24, 36, Vector3(0.5f), true, 1.0f, 1e-5f},
        {"default Sphere", *PrimitiveMesh::Get(PrimitiveType::Sphere), -1, -1, Vector3(0.5f), true,
         4.0f / 3.0f * Pi * 0.125f, 0.05f},
        {"default Capsule", *PrimitiveMesh::Get(PrimitiveType::Capsule), -1, -1, {0.5f, 1.0f, 0.5f}, true,
         Pi * 0.25f + 4.0f / 3.0f * Pi * 0.125f, 0.05f},
        {"default Cylinder", *PrimitiveMesh::Get(PrimitiveType::Cylinder), -1, -1, {0.5f, 1.0f, 0.5f}, true,
         Pi * 0.25f * 2.0f, 0.05f},
        {"default Plane", *PrimitiveMesh::Get(PrimitiveType::Plane), 121, 600, {5.0f, 0.0f, 5.0f}, false, 100.0f,
         1e-5f},
    };
}

class PrimitiveMeshShape : public ::testing::TestWithParam<int> {
protected:
    static const Shape& Current() {
        // Built on first use and kept for the rest of the process, so the meshes are not remade
        // for every test and the returned reference stays valid.
        static const std::vector<Shape> shapes = Shapes();
        return shapes[static_cast<std::size_t>(GetParam())];
    }
};

TEST_P(PrimitiveMeshShape, HasTheExpectedCountsAndExtent) {
    const Shape& shape = Current();
    SCOPED_TRACE(shape.name);
    const Mesh& mesh = shape.mesh;
    if (shape.vertices >= 0) {
        EXPECT_EQ(mesh.VertexCount(), shape.vertices);
    }
    if (shape.indices >= 0) {
        EXPECT_EQ(static_cast<int>(mesh.Indices().size()), shape.indices);
    }
    // Vertex data lies in parallel arrays, and the tests below use one index for all of them.
    EXPECT_EQ(mesh.Normals().size(), mesh.Positions().size());
    EXPECT_EQ(mesh.Uvs().size(), mesh.Positions().size());
    EXPECT_VEC3_NEAR(mesh.LocalBounds().min, -shape.halfSize, 1e-5f);
    EXPECT_VEC3_NEAR(mesh.LocalBounds().max, shape.halfSize, 1e-5f);
}

TEST_P(PrimitiveMeshShape, NormalsAreUnitAndPointOutwards) {
    const Shape& shape = Current();
    SCOPED_TRACE(shape.name);
    const Mesh& mesh = shape.mesh;
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        const Vector3 n = mesh.Normals()[static_cast<std::size_t>(i)];
        const Vector3 p = mesh.Positions()[static_cast<std::size_t>(i)];
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f) << "vertex " << i;
        // Every closed shape here is convex around the origin, so outwards is away from it.
        if (shape.closed) {
            // At the corner (1, 1.5, 2) of the first box, for example, the face normal (1, 0, 0)
            // gives a product of 1.
            EXPECT_GT(glm::dot(n, p), 0.0f) << "vertex " << i;
        } else {
            // The plane passes through the origin, so the product above would be 0 there; its
            // normals must be exactly up instead.
            EXPECT_VEC3_NEAR(n, engine::Axis::Up, 0.0f);
        }
        const Vector2 uv = mesh.Uvs()[static_cast<std::size_t>(i)];
        EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)
            << "vertex " << i << " uv " << uv.x << ", " << uv.y;
    }
}

TEST_P(PrimitiveMeshShape, TrianglesWindCounterClockwiseFromOutsideAndEncloseTheSolid) {
    const Shape& shape = Current();
    SCOPED_TRACE(shape.name);
    const Mesh& mesh = shape.mesh;
    // Fatal because the loop reads three indices at a time and would run past the end of an
    // incomplete triangle.
    ASSERT_EQ(mesh.Indices().size() % 3, 0u);
    float volume = 0.0f;
    float area = 0.0f;
    for (std::size_t t = 0; t < mesh.Indices().size(); t += 3) {
        const std::uint32_t ia = mesh.Indices()[t];
        const std::uint32_t ib = mesh.Indices()[t + 1];
        const std::uint32_t ic = mesh.Indices()[t + 2];
        // These three are fatal for the same reason: the indices are used to read the vertex
        // arrays just below.
        ASSERT_LT(ia, static_cast<std::uint32_t>(mesh.VertexCount()));
        ASSERT_LT(ib, static_cast<std::uint32_t>(mesh.VertexCount()));
        ASSERT_LT(ic, static_cast<std::uint32_t>(mesh.VertexCount()));
        const Vector3 a = mesh.Positions()[ia];
        const Vector3 b = mesh.Positions()[ib];
        const Vector3 c = mesh.Positions()[ic];
        // Its length is twice the triangle's area, and its direction tells the winding.
        const Vector3 cross = glm::cross(b - a, c - a);
        // The sum is not normalised, since only the sign of its product with the cross product
        // matters.
        const Vector3 normal = mesh.Normals()[ia] + mesh.Normals()[ib] + mesh.Normals()[ic];
        ASSERT_GT(glm::length(cross), 1e-7f) << "triangle " << t / 3 << " is degenerate";
        // Counter-clockwise from outside in a left-handed frame: the cross product points in.
        EXPECT_LT(glm::dot(cross, normal), 0.0f) << "triangle " << t / 3 << " faces inwards";
        // From outside, u runs right and v up, so the texture is not mirrored.
        const Vector2 du = mesh.Uvs()[ib] - mesh.Uvs()[ia];
        const Vector2 dv = mesh.Uvs()[ic] - mesh.Uvs()[ia];
        // Twice the signed area in texture space. Corners at (0, 0), (1, 0) and (0, 1) give 1 · 1
        // - 0 · 0 = 1, while swapping the last two gives -1.
        EXPECT_GT(du.x * dv.y - du.y * dv.x, 0.0f) << "triangle " << t / 3 << " maps the texture mirrored";
        // Signed volume of the tetrahedron from the origin to this triangle. Outward faces give a
        // negative product with this winding, so subtracting makes the total positive.
        volume -= glm::dot(a, glm::cross(b, c)) / 6.0f;
        area += glm::length(cross) * 0.5f;
    }
    // The signed volume adds up to the solid's only if every face points out and no hole is
    // left; faceting makes it a little smaller than the round solid's.
    const float measured = shape.closed ? volume : area;
    // The small slack is for rounding alone, as a faceted shape never exceeds the round one. The
    // 16-slice sphere may fall short by up to 10 percent, the box hardly at all.
    EXPECT_LE(measured, shape.volume * (1.0f + 1e-5f));
    EXPECT_GE(measured, shape.volume * (1.0f - shape.tolerance));
}

// The range leaves out its upper end, so it gives 0 to 10, one for each of the eleven rows.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshShape, ::testing::Range(0, 11),
                         [](const ::testing::TestParamInfo<int>& shapeInfo) {
                             // Builds its own table because names are made outside a running test,
                             // where Current() has no parameter to read.
                             std::string name = Shapes()[static_cast<std::size_t>(shapeInfo.param)].name;
                             for (char& ch : name) {
                                 // Test names may hold only letters, digits and underscores. The
                                 // cast matters because the × signs are bytes above 127, which can
                                 // be negative as plain char, and isalnum is undefined for those.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(PrimitiveMesh, SharedShapesAreMadeOnce) {
    const PrimitiveType types[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                   PrimitiveType::Cylinder, PrimitiveType::Plane};
    for (PrimitiveType type : types) {
        ASSERT_NE(PrimitiveMesh::Get(type), nullptr) << engine::EnumName(type);
        // Two separate calls must give the same address, so callers can compare meshes by pointer.
        EXPECT_EQ(PrimitiveMesh::Get(type).get(), PrimitiveMesh::Get(type).get()) << engine::EnumName(type);
        EXPECT_EQ(PrimitiveMesh::Get(type)->Name(), engine::EnumName(type));
    }
    EXPECT_EQ(PrimitiveMesh::Get(PrimitiveType::None), nullptr);
    // A value outside the named ones gives null, just as None does, and does not throw.
    EXPECT_EQ(PrimitiveMesh::Get(static_cast<PrimitiveType>(99)), nullptr);
}

TEST(PrimitiveMesh, RejectsSizesThatMakeNoShape) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_THROW(PrimitiveMesh::Box({0.0f, 1.0f, 1.0f}), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Box({1.0f, -1.0f, 1.0f}), std::invalid_argument);
    // NaN compares false with everything, so a test for "zero or less" alone would let it through;
    // infinity needs its own check as well.
    EXPECT_THROW(PrimitiveMesh::Box({1.0f, 1.0f, nan}), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Sphere(0.0f), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Sphere(inf), std::invalid_argument);
    // One below the limit must fail, and the last line of this test shows that the limit itself is
    // accepted.
    EXPECT_THROW(PrimitiveMesh::Sphere(1.0f, PrimitiveMesh::MinSegments - 1), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Capsule(1.0f, 0.0f), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Capsule(-1.0f, 2.0f), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Cylinder(1.0f, nan), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Cylinder(1.0f, 1.0f, 2), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Plane({0.0f, 1.0f}), std::invalid_argument);
    EXPECT_THROW(PrimitiveMesh::Plane({1.0f, 1.0f}, 0), std::invalid_argument);
    EXPECT_NO_THROW(PrimitiveMesh::Sphere(1.0f, PrimitiveMesh::MinSegments));
}

TEST(Mesh, RejectsArraysThatDoNotMatch) {
    const std::vector<Vector3> three(3, Vector3(0.0f));
    const std::vector<Vector2> threeUvs(3, Vector2(0.0f));
    struct Case {
        const char* what;
        std::vector<Vector3> normals;
        std::vector<Vector2> uvs;
        std::vector<std::uint32_t> indices;
    };
    // Each case breaks one rule and keeps the others, so a missing check cannot hide behind
    // another. In the last one, three vertices allow indices 0 to 2, and 3 is the first past the
    // end.
    const Case cases[] = {
        {"a normal short", std::vector<Vector3>(2, Vector3(0.0f)), threeUvs, {0, 1, 2}},
        {"a uv short", three, std::vector<Vector2>(2, Vector2(0.0f)), {0, 1, 2}},
        {"half a triangle", three, threeUvs, {0, 1}},
        {"an index past the end", three, threeUvs, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        try {
            Mesh("Broken", three, c.normals, c.uvs, c.indices);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find("Broken"), std::string::npos) << error.what();
        }
    }
    const Mesh good("Good", {{0, 0, 0}, {1, 2, 0}, {-1, 0, 3}}, three, threeUvs, {0, 1, 2});
    EXPECT_EQ(good.TriangleCount(), 1);
    // The bounds are taken per axis: the lowest x comes from the third point and the highest x and
    // y from the second, so no single vertex is the minimum.
    EXPECT_VEC3_NEAR(good.LocalBounds().min, Vector3(-1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_VEC3_NEAR(good.LocalBounds().max, Vector3(1.0f, 2.0f, 3.0f), 0.0f);
}

}  // namespace
