// Mesh files under content/meshes/: one file is the renderer's mesh and the collider's hull.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/EngineContent.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/storage/ScopedDataDirectory.h"

using namespace engine;

namespace {

// A unit tetrahedron: corners at the origin and one unit along each axis.
constexpr const char* kTetrahedron = R"({"mesh": "tetra",
    "positions": [0,0,0, 1,0,0, 0,1,0, 0,0,1],
    "triangles": [0,1,2, 0,3,1, 0,2,3, 1,3,2],
    "hull": [0,0,0, 1,0,0, 0,1,0, 0,0,1], "volume": 0.16667})";

// Registers the asset kinds before each test and gives it a data directory to write mesh files
// into; each test builds its ContentLibrary on that directory.
class MeshFileTest : public ::testing::Test {
protected:
    void SetUp() override { EngineContent::RegisterAll(); }
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        std::ofstream(dir.Path() / path) << text;
    }
    ScopedDataDirectory dir;
};

TEST_F(MeshFileTest, OneFileGivesTheMeshAndTheHull) {
    Write("meshes/tetra.json", kTetrahedron);
    ContentLibrary content(dir.Path());
    // The triangles are wound clockwise seen from outside. For 0,1,2 the product (b - a) x (c - a)
    // is (1,0,0) x (0,1,0) = (0,0,1), which points into the solid, so normals made that way round
    // would fail the check below.
    const auto mesh = content.Load<Mesh>("meshes/tetra.json");
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_EQ(mesh->TriangleCount(), 4);
    // Without normals in the file they are made from the faces: every one points out of the
    // solid, away from its centre (0.25, 0.25, 0.25).
    for (int i = 0; i < mesh->VertexCount(); ++i) {
        const Vector3 out = mesh->Positions()[i] - Vector3(0.25f);
        EXPECT_GT(glm::dot(mesh->Normals()[i], out), 0.0f) << i;
    }
    // Loads the same path as a second type, so the library must tell assets apart by type as well
    // as by path. The points keep the file's order: the fourth triple is index 3.
    const auto hull = content.Load<ConvexHull>("meshes/tetra.json");
    ASSERT_EQ(hull->Points().size(), 4u);
    EXPECT_EQ(hull->Points()[3], Vector3(0, 0, 1));
}

TEST_F(MeshFileTest, AHullColliderFromTheFileIsSolid) {
    Write("meshes/tetra.json", kTetrahedron);
    ContentLibrary content(dir.Path());
    World world;
    Scene& scene = world.CreateScene("S");
    world.AwakeScene(scene);
    SceneObject& o = scene.CreateObject("Piece");
    auto& collider = o.AddComponent<ConvexHullCollider>();
    // The hull arrives after the collider is already on its object, and the raycast follows with
    // no world step between, so the new shape must count at once.
    collider.SetHull(content.Load<ConvexHull>("meshes/tetra.json"));
    // Starts 5 units below the face at z = 0 and goes up through (0.2, 0.2), inside the triangle
    // since 0.2 + 0.2 < 1, so the hit is at distance 5.
    const auto hit = world.GetModule<PhysicsWorld>().Raycast(Ray{{0.2f, 0.2f, -5.0f}, {0, 0, 1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 5.0f, 0.02f);
    // Here x + y = 1.6, past the slanted face x + y + z = 1, yet still within the unit box around
    // the solid. A collider that used only its bounds would report a hit.
    EXPECT_FALSE(world.GetModule<PhysicsWorld>().Raycast(Ray{{0.8f, 0.8f, -5.0f}, {0, 0, 1}}).has_value())
        << "beyond the slanted face";
}

TEST_F(MeshFileTest, BrokenFilesAreRefusedNamingTheFileAndTheProblem) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"positions": [0,0,0, 1,0], "triangles": []})", "not a multiple of 3"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,7]})", "names vertex 7"},
        {R"({"positions": [0,0,0], "triangles": [0,0,0], "colour": 1})", "unknown key \"colour\""},
        {R"({"triangles": [0,1,2]})", "needs \"positions\""},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,2], "normals": [0,1,0]})", "differ in length"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new file name and a new library for each case, so no result can come from an earlier
        // load.
        const std::string path = "meshes/bad" + std::to_string(n++) + ".json";
        Write(path, c.text);
        ContentLibrary content(dir.Path());
        try {
            content.Load<Mesh>(path);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
    }
    // One triangle and no "hull" list; only loading it as a ConvexHull is expected to throw.
    Write("meshes/flat.json", R"({"positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,2]})");
    ContentLibrary content(dir.Path());
    EXPECT_THROW(content.Load<ConvexHull>("meshes/flat.json"), ContentError) << "three points make no solid";
}

}  // namespace
