// The shipped props and buildings, loaded from content/ as a level would place them: each
// warms up and stands intact, and an explosion beside it breaks it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "game/composition/GameTypes.h"
#include "game/environment/BasicExplodable.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/ExplosionExecutor.h"
#include "game/environment/PreExplodeManager.h"

namespace {

namespace fs = std::filesystem;

// What one shipped template must contain. The counts are compared exactly, so a change to the
// content needs the same change in its row.
struct Shipped {
    const char* path;
    int fragments;   // every rigid body under the template
    int kitPieces;   // held by a destruction kit (buildings with upper storeys)
    float width;     // footprint along x, world units
};

// Kit pieces are counted among the fragments as well: the two-storey house has 60 bodies, 40 held
// by the kit and 20 outside it.
const Shipped kShipped[] = {
    {"templates/props/crate.json", 8, 0, 1.0f},
    {"templates/props/wall.json", 10, 0, 3.0f},
    {"templates/props/fence.json", 10, 0, 3.0f},
    {"templates/props/water_tower.json", 28, 0, 2.6f},
    {"templates/props/watch_post.json", 23, 0, 2.8f},
    {"templates/buildings/shed.json", 24, 0, 3.6f},
    {"templates/buildings/house_two_storey.json", 60, 40, 6.6f},
    {"templates/buildings/house_three_storey.json", 200, 152, 7.6f},
};

class ShippedContentTest : public ::testing::TestWithParam<Shipped> {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        // Layer names are global state, so they are cleared before this test sets its own and
        // again in TearDown, to keep them from leaking into other tests.
        engine::PhysicsLayers::Reset();
        engine::PhysicsLayers::SetName(8, "Building");
        engine::PhysicsLayers::SetName(10, "ExplosionDetection");
        engine::PhysicsLayers::SetName(13, "Debris");
        content = std::make_shared<engine::ContentLibrary>(fs::path(LONGSHOT_TEST_SOURCE_DIR).parent_path() / "content");
        // Set before any template is loaded, so that layer names in the content resolve to the
        // numbers given above.
        content->SetLayerResolver([](std::string_view name) { return engine::PhysicsLayers::IndexOf(name); });
        engine::SceneObject& ground = scene.CreateObject("Ground");
        // The box is 1 unit high, so its top lies at y = 0, the height the intact mesh is checked
        // against.
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({80, 1, 80});
    }
    void TearDown() override { engine::PhysicsLayers::Reset(); }

    std::shared_ptr<engine::ContentLibrary> content;
    // Must stay above the scene, whose initialiser calls it. Members are destroyed in reverse
    // order, so the content outlives the world.
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
};

TEST_P(ShippedContentTest, StandsAfterItsWarmUpAndBreaksInAnExplosion) {
    const Shipped& shipped = GetParam();
    const auto tpl = content->Load<engine::Template>(shipped.path);
    engine::SceneObject& placed = world.Instantiate(*tpl);
    world.AwakeScene(scene);
    EXPECT_EQ(static_cast<int>(placed.GetComponentsInChildren<engine::Rigidbody>(true).size()), shipped.fragments);
    world.StepFrames(50, 0.02f);  // a second: every warm-up is over

    auto* prop = placed.GetComponent<game::BasicExplodable>();
    auto* building = placed.GetComponent<game::BuildingExplodable>();
    // Props and buildings keep their intact mesh and hidden fragments in different fields. From
    // here on one pair of pointers serves both, so either kind passes through the same checks.
    ASSERT_TRUE(prop != nullptr || building != nullptr);
    engine::SceneObject* fragments = prop != nullptr ? prop->FragmentParent.Get() : building->ShatterObject.Get();
    ASSERT_NE(fragments, nullptr);
    EXPECT_FALSE(fragments->ActiveSelf()) << "the fragments wait hidden";
    engine::MeshRenderer* intact = prop != nullptr ? prop->MeshRenderer.Get() : building->BigRenderer.Get();
    ASSERT_NE(intact, nullptr);
    EXPECT_TRUE(intact->Enabled());
    ASSERT_TRUE(intact->SharedMesh());
    EXPECT_GT(intact->SharedMesh()->TriangleCount(), 10);
    // The intact mesh stands on the ground and fills the footprint.
    EXPECT_NEAR(intact->WorldBounds().min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(intact->WorldBounds().max.x - intact->WorldBounds().min.x, shipped.width, 1e-3f);
    // A template without a kit is fine only if its row says 0. With one, no piece may have come
    // loose during the warm-up.
    if (auto* kit = placed.GetComponentInChildren<engine::DestructionKit>(true)) {
        EXPECT_EQ(static_cast<int>(kit->Pieces().size()), shipped.kitPieces);
        EXPECT_EQ(kit->ActivatedCount(), 0);
    } else {
        EXPECT_EQ(shipped.kitPieces, 0);
    }

    // The centre moves left by the width and the radius grows by the same amount, so the sphere
    // reaches x = 4 for every row: -6.6 + 10.6 for the two-storey house, -1 + 5 for the crate.
    game::ExplosionExecutor::Explode({-shipped.width, 0.8f, 0.0f}, 3000.0f, shipped.width + 4.0f);
    // Checked before any further frame: the swap from intact mesh to fragments happens within the
    // Explode call.
    EXPECT_FALSE(intact->Enabled());
    EXPECT_TRUE(fragments->ActiveInHierarchy());
    world.StepFrames(25, 0.02f);
    int moved = 0;
    for (engine::Rigidbody* body : fragments->GetComponentsInChildren<engine::Rigidbody>()) {
        // Kinematic bodies are not being simulated freely, so they don't count as thrown. Half a
        // second has passed, and one moving fragment is enough.
        if (!body->IsKinematic() && glm::length(body->Velocity()) > 0.05f) ++moved;
    }
    EXPECT_GT(moved, 0) << "the explosion threw fragments";
}

// Every row becomes a test named after its file, with underscores replaced because GoogleTest
// reserves them: house_two_storey gives houseXtwoXstorey. File stems must differ, since test names
// have to be unique.
INSTANTIATE_TEST_SUITE_P(Content, ShippedContentTest, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<Shipped>& param) {
                             std::string name = fs::path(param.param.path).stem().string();
                             for (char& c : name) c = c == '_' ? 'X' : c;
                             return name;
                         });

}  // namespace
