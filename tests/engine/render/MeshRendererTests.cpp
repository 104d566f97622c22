/*
 * Checks how a mesh renderer picks its mesh and material, computes world bounds, enters the
 * world's registry, is cloned and reads authored fields. The fixture gives each of its tests a
 * fresh world with one scene, and renderers are added to objects in that scene. Registry tests
 * wake the scene, hold a reference to the registry's list or version, and then watch it change as
 * renderers are switched, altered or destroyed. The field test needs no world: it feeds JSON
 * through the component's type description with a fake reader in place of the content loader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RenderTestSupport.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshRendererRegistry.h"
#include "engine/render/PrimitiveMesh.h"

using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::MeshRendererRegistry;
using engine::PrimitiveMesh;
using engine::PrimitiveType;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Reads authored values the way the content loader would, failing with the problem.
class FakeReader final : public engine::FieldReader {
public:
    // Throwing satisfies the no-return promise and gives the test an exception whose text it can
    // inspect.
    [[noreturn]] void Fail(const std::string& problem) override { throw std::runtime_error(problem); }
    void ResolveObjectLater(std::string, std::function<void(engine::Object&)>) override {}
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override {
        // The request is kept because the returned pointer has lost its type; the log shows which
        // type the field asked for.
        requested.emplace_back(type, path);
        return asset;
    }
    int LayerIndex(std::string_view) override { return -1; }

    // Handed out for every load whatever the path, so a test sets it before reading an asset
    // field.
    std::shared_ptr<void> asset;
    std::vector<std::pair<std::type_index, std::string>> requested;
};

class MeshRendererTest : public ::testing::Test {
protected:
    // The reference stays in use after the call because the scene owns the object and its
    // component.
    MeshRenderer& AddRenderer(const char* name) { return scene.CreateObject(name).AddComponent<MeshRenderer>(); }

    // Must stay above the scene reference: members are initialised in declaration order, and the
    // next line calls into the world.
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
};

// --- Mesh and material --------------------------------------------------------------------

TEST_F(MeshRendererTest, DrawsTheSharedBoxAndDefaultMaterialUntilToldOtherwise) {
    MeshRenderer& renderer = AddRenderer("Crate");
    EXPECT_EQ(renderer.Primitive(), PrimitiveType::Box);
    EXPECT_EQ(renderer.SharedMesh(), PrimitiveMesh::Get(PrimitiveType::Box));
    EXPECT_EQ(renderer.SharedMaterial(), nullptr);
    // No material of its own reads back as null, yet drawing still gets one, so code that draws
    // need not check for null.
    EXPECT_EQ(&renderer.DrawMaterial(), Material::Default().get());

    renderer.SetPrimitive(PrimitiveType::Sphere);
    EXPECT_EQ(renderer.SharedMesh(), PrimitiveMesh::Get(PrimitiveType::Sphere));
    const auto own = std::make_shared<const Mesh>(PrimitiveMesh::Cylinder(0.1f, 3.0f, 8));
    renderer.SetMesh(own);
    EXPECT_EQ(renderer.SharedMesh(), own) << "a mesh from code wins over the primitive";
    // The sphere chosen earlier comes back, which shows that a mesh from code hides the primitive
    // choice and does not erase it.
    renderer.SetMesh(nullptr);
    EXPECT_EQ(renderer.SharedMesh(), PrimitiveMesh::Get(PrimitiveType::Sphere));
    renderer.SetPrimitive(PrimitiveType::None);
    EXPECT_EQ(renderer.SharedMesh(), nullptr);
}

TEST_F(MeshRendererTest, RenderersSharingAMaterialSeeItsChanges) {
    MeshRenderer& left = AddRenderer("Left");
    MeshRenderer& right = AddRenderer("Right");
    const auto red = std::make_shared<Material>(engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    left.SetMaterial(red);
    right.SetMaterial(red);
    // Changed after both assignments, so the checks below hold only if the renderers keep the same
    // material object and not copies taken when it was set.
    red->SetUnlit(true);
    EXPECT_TRUE(left.DrawMaterial().Unlit());
    EXPECT_TRUE(right.DrawMaterial().Unlit());
    EXPECT_FALSE(Material::Default()->Unlit());
}

// --- World bounds -------------------------------------------------------------------------

TEST_F(MeshRendererTest, WorldBoundsFollowPositionRotationAndScale) {
    struct Case {
        const char* what;
        Vector3 position, euler, scale;
        Vector3 centre, halfSize;
    };
    // Half width of a unit cube turned by 45 degrees: 0.5 · cos 45° + 0.5 · sin 45° = 0.5 · √2,
    // about 0.707.
    const float diagonal = 0.5f * std::sqrt(2.0f);
    // The box is one unit wide, so a scale of (2, 4, 6) gives half sizes (1, 2, 3), and a quarter
    // turn about y makes them (3, 2, 1). Half sizes stay positive under mirroring: a scale of -2
    // gives 1, not -1.
    const Case cases[] = {
        {"moved and scaled", {1, 2, 3}, {0, 0, 0}, {2, 4, 6}, {1, 2, 3}, {1, 2, 3}},
        {"quarter turn swaps x and z", {1, 2, 3}, {0, 90, 0}, {2, 4, 6}, {1, 2, 3}, {3, 2, 1}},
        {"quarter turn about x swaps y and z", {0, 0, 0}, {90, 0, 0}, {2, 4, 6}, {0, 0, 0}, {1, 3, 2}},
        {"eighth turn widens the box", {0, 0, 0}, {0, 45, 0}, {1, 1, 1}, {0, 0, 0}, {diagonal, 0.5f, diagonal}},
        {"mirrored by a negative scale", {0, 5, 0}, {0, 0, 0}, {-2, 1, 1}, {0, 5, 0}, {1, 0.5f, 0.5f}},
    };
    MeshRenderer& renderer = AddRenderer("Crate");
    engine::Transform& transform = renderer.GetTransform();
    // One renderer serves all the cases, so each sets position, rotation and scale afresh. Bounds
    // kept from an earlier case would also show up here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transform.SetPosition(c.position);
        transform.SetEulerAngles(c.euler);
        transform.SetLocalScale(c.scale);
        const engine::Bounds bounds = renderer.WorldBounds();
        EXPECT_VEC3_NEAR(bounds.Center(), c.centre, 1e-4f);
        EXPECT_VEC3_NEAR(bounds.Extents(), c.halfSize, 1e-4f);
    }
}

TEST_F(MeshRendererTest, WorldBoundsOfAnOffCentreMeshUnderATurnedScaledParent) {
    // A mesh occupying 0..1 × 0..2 × 0..3 locally, on a child one unit along the parent's x.
    const std::vector<Vector3> corners{{0, 0, 0}, {1, 2, 3}, {1, 0, 0}};
    // Normals and uvs have three entries to match the positions; their values play no part in the
    // bounds.
    const auto wedge = std::make_shared<const Mesh>("Wedge", corners, std::vector<Vector3>(3, engine::Axis::Up),
                                                    std::vector<engine::Vector2>(3), std::vector<std::uint32_t>{0, 1, 2});
    SceneObject& parent = scene.CreateObject("Pivot");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 180, 0});  // x -> -x, z -> -z
    parent.GetTransform().SetLocalScale(Vector3(2.0f));
    SceneObject& child = parent.CreateChild("Wedge");
    child.GetTransform().SetLocalPosition({1, 0, 0});
    MeshRenderer& renderer = child.AddComponent<MeshRenderer>();
    renderer.SetMesh(wedge);

    // Along x the mesh covers 0..1, the child's offset makes it 1..2, the parent's scale 2..4, the
    // half turn -4..-2 and the parent's position 6..8. Along z, 0..3 becomes 0..6 and then -6..0,
    // while y only doubles to 0..4. Taking these steps in another order gives other numbers.
    const engine::Bounds bounds = renderer.WorldBounds();
    EXPECT_VEC3_NEAR(bounds.min, Vector3(6, 0, -6), 1e-4f);
    EXPECT_VEC3_NEAR(bounds.max, Vector3(8, 4, 0), 1e-4f);
}

TEST_F(MeshRendererTest, WorldBoundsWithoutAMeshAreThePosition) {
    MeshRenderer& renderer = AddRenderer("Empty");
    // With no mesh from code either, this leaves the renderer with nothing to measure.
    renderer.SetPrimitive(PrimitiveType::None);
    renderer.GetTransform().SetPosition({4, 5, 6});
    renderer.GetTransform().SetLocalScale(Vector3(3.0f));
    // Zero tolerance: the box must collapse to exactly the position, and the scale of 3 must not
    // give it any size.
    EXPECT_VEC3_NEAR(renderer.WorldBounds().min, Vector3(4, 5, 6), 0.0f);
    EXPECT_VEC3_NEAR(renderer.WorldBounds().max, Vector3(4, 5, 6), 0.0f);
}

// --- What the renderer draws --------------------------------------------------------------

TEST_F(MeshRendererTest, RegistryListsEnabledRenderersOnActiveObjects) {
    MeshRenderer& first = AddRenderer("First");
    MeshRenderer& second = AddRenderer("Second");
    MeshRenderer& third = AddRenderer("Third");
    world.AwakeScene(scene);
    // Held by reference, so the later checks see the live list without asking the registry again.
    const auto& listed = world.GetModule<MeshRendererRegistry>().Renderers();
    EXPECT_EQ(listed, (std::vector<MeshRenderer*>{&first, &second, &third}));

    // Two separate ways to drop out: the component is disabled, or its owner is made inactive
    // while the component stays enabled.
    first.SetEnabled(false);
    second.Owner().SetActive(false);
    EXPECT_EQ(listed, (std::vector<MeshRenderer*>{&third}));

    first.SetEnabled(true);
    // Coming back appends at the end, so the first renderer now follows the third; the list does
    // not keep creation order.
    EXPECT_EQ(listed, (std::vector<MeshRenderer*>{&third, &first}));

    world.Destroy(third.Owner());
    // The list is looked at only after a step has followed the destruction.
    world.Step(0.02f);
    EXPECT_EQ(listed, (std::vector<MeshRenderer*>{&first}));
}

TEST_F(MeshRendererTest, RegistryKeepsExactlyTheEnabledOnesThroughManyComingsAndGoings) {
    std::vector<MeshRenderer*> all;
    // The temporary string lives until the end of the full statement, so its character pointer is
    // valid throughout the call.
    for (int i = 0; i < 12; ++i) all.push_back(&AddRenderer(("R" + std::to_string(i)).c_str()));
    world.AwakeScene(scene);
    const auto& listed = world.GetModule<MeshRendererRegistry>().Renderers();
    // Every third one off, then the first of those back on twice (a second enable adds nothing).
    for (int i = 0; i < 12; i += 3) all[static_cast<std::size_t>(i)]->SetEnabled(false);
    all[0]->SetEnabled(true);
    all[0]->SetEnabled(true);
    // From the step onwards this entry may point to a destroyed renderer, so it must not be
    // dereferenced, and the loop below leaves it out.
    world.Destroy(all[4]->Owner());
    world.Step(0.02f);
    std::vector<MeshRenderer*> expected;
    for (int i = 0; i < 12; ++i) {
        // Leaves eight of the twelve: 0, 1, 2, 5, 7, 8, 10 and 11. Numbers 3, 6 and 9 stay off and
        // 4 is gone.
        if ((i % 3 != 0 || i == 0) && i != 4) expected.push_back(all[static_cast<std::size_t>(i)]);
    }
    std::vector<MeshRenderer*> got(listed.begin(), listed.end());
    // Both lists are sorted by address because this test makes no claim about order. A renderer
    // listed twice would still fail, as sorting keeps duplicates.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(MeshRendererTest, ClonesKeepTheMeshAndMaterial) {
    MeshRenderer& original = AddRenderer("Barrel");
    const auto mesh = std::make_shared<const Mesh>(PrimitiveMesh::Cylinder(0.4f, 1.2f, 12));
    const auto material = std::make_shared<Material>(engine::Color{0.8f, 0.1f, 0.1f, 1.0f});
    // Set as well as the mesh that hides it, so the clone can be checked for both values
    // separately.
    original.SetPrimitive(PrimitiveType::Cylinder);
    original.SetMesh(mesh);
    original.SetMaterial(material);
    world.AwakeScene(scene);

    SceneObject& clone = world.Instantiate(original.Owner());
    auto* copy = clone.GetComponent<MeshRenderer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Primitive(), PrimitiveType::Cylinder);
    // Compares pointers, so a clone with an equal copy of the mesh would fail.
    EXPECT_EQ(copy->SharedMesh(), mesh);
    EXPECT_EQ(copy->SharedMaterial(), material) << "clones share the material, as the original's siblings do";
}

// --- Editor fields ------------------------------------------------------------------------

TEST(MeshRendererFields, PrimitiveIsAuthoredByName) {
    const engine::ComponentType& type = MeshRenderer::StaticType();
    for (const char* name : {"primitive", "material", "mesh"}) {
        const engine::FieldInfo* field = type.FindField(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->optional) << name;
        // Also guards the calls further down, since calling an empty read function would throw.
        EXPECT_TRUE(field->read) << name << " can be authored";
    }
    // Belongs to no object or world, so reading these fields must work on an unattached component.
    MeshRenderer renderer;
    FakeReader reader;
    const engine::FieldInfo& primitive = *type.FindField("primitive");
    primitive.read(type.Self(renderer), nlohmann::json("Capsule"), reader);
    EXPECT_EQ(renderer.Primitive(), PrimitiveType::Capsule);
    try {
        primitive.read(type.Self(renderer), nlohmann::json("Cone"), reader);
        // Reached only if the read returns normally; the expected path is the exception from the
        // reader's Fail.
        ADD_FAILURE() << "an unknown primitive was accepted";
    } catch (const std::runtime_error& error) {
        // "Cone" is not a known name, so finding "Cylinder" in the message proves that it offers
        // the valid choices and not just the rejected value.
        EXPECT_NE(std::string(error.what()).find("Cylinder"), std::string::npos) << "lists the names: " << error.what();
    }

    reader.asset = std::make_shared<Material>();
    type.FindField("material")->read(type.Self(renderer), nlohmann::json("materials/brick.json"), reader);
    ASSERT_EQ(reader.requested.size(), 1u);
    EXPECT_EQ(reader.requested[0].first, std::type_index(typeid(Material)));
    // The two pointer types differ, but comparing them compares addresses, so this checks that the
    // renderer holds the very object the reader returned.
    EXPECT_EQ(renderer.SharedMaterial(), reader.asset);
}

// --- Static geometry ----------------------------------------------------------------------

TEST_F(MeshRendererTest, ChangesToStaticRenderersCountAndChangesToOthersDoNot) {
    world.AwakeScene(scene);
    const MeshRendererRegistry& registry = world.GetModule<MeshRendererRegistry>();
    MeshRenderer& wall = AddRenderer("Wall");
    MeshRenderer& figure = AddRenderer("Figure");
    // Taken after both renderers were added, so adding them does not count as a change.
    unsigned seen = registry.StaticVersion();
    // Each call also moves the baseline forward, so it reports only what happened since the
    // previous call and must be made once per step. It asks whether the version differs, not by
    // how much.
    const auto changed = [&] {
        const bool moved = registry.StaticVersion() != seen;
        seen = registry.StaticVersion();
        return moved;
    };
    wall.SetStatic(true);
    EXPECT_TRUE(changed()) << "became static";
    figure.SetMaterial(std::make_shared<Material>());
    figure.SetPrimitive(PrimitiveType::Capsule);
    EXPECT_FALSE(changed()) << "a dynamic renderer's changes leave the batches alone";
    wall.SetMaterial(std::make_shared<Material>());
    EXPECT_TRUE(changed()) << "material";
    wall.SetPrimitive(PrimitiveType::Cylinder);
    EXPECT_TRUE(changed()) << "primitive";
    wall.SetEnabled(false);
    EXPECT_TRUE(changed()) << "hidden";
    wall.SetEnabled(true);
    EXPECT_TRUE(changed()) << "shown again";
    // Setting the value it already has must not raise the version, or it would cause needless
    // rebuilding.
    wall.SetStatic(true);
    EXPECT_FALSE(changed()) << "already static";
}

}  // namespace
