// A barrel beside a house, shot through the rifle: the house comes down and settles.
// The level is the shipped two-storey house, with a ground and a barrel from the test's own
// content; the shot goes through the gun's press and release.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/EngineContent.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/FracturePiece.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/composition/GameTypes.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/ChangeLayerOnCollapse.h"
#include "game/environment/ExplosionExecutor.h"
#include "game/environment/FragmentExplodable.h"
#include "game/gun/GunRig.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTestContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "game/environment/content";
const fs::path kShippedContent = fs::path(LONGSHOT_TEST_SOURCE_DIR).parent_path() / "content";

class HouseCollapseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's level files beside the shipped house and its meshes.
        const fs::path root = folder.Path() / "content";
        fs::create_directories(root / "templates");
        fs::copy(kTestContent, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(kShippedContent / "meshes", root / "meshes", fs::copy_options::recursive);
        fs::copy(kShippedContent / "templates/buildings", root / "templates/buildings", fs::copy_options::recursive);

        game::RegisterGameTypes();
        content = std::make_shared<engine::ContentLibrary>(root);
        engine::EngineContent::LoadLayers(*content, "layers.json");
        debris = engine::PhysicsLayers::IndexOf("Debris");
        yard = content->Load<engine::Template>("templates/yard.json");
        rig.pivot.GetTransform().SetPosition({0, 1, 0});  // eye height, looking down +z at the barrel
        rig.world.Instantiate(*yard);
        rig.Start();

        house = rig.world.FindFirst<game::BuildingExplodable>(true);
        kit = rig.world.FindFirst<engine::DestructionKit>(true);
        changer = rig.world.FindFirst<game::ChangeLayerOnCollapse>(true);
        ASSERT_NE(house, nullptr);
        ASSERT_NE(kit, nullptr);
        ASSERT_NE(changer, nullptr);
    }

    /// Every body under the house's Shatter object.
    std::vector<engine::Rigidbody*> Fragments() const {
        return house->ShatterObject->GetComponentsInChildren<engine::Rigidbody>(true);
    }

    /// Something other than `piece` (not the intact outline) touches its box from below.
    bool RestsOnSomething(const engine::Component& piece) const {
        const engine::Collider* own = piece.GetComponent<engine::Collider>();
        engine::Bounds box = own->WorldBounds();
        box.min -= engine::Vector3(0.06f);
        box.max += engine::Vector3(0.06f);
        const float centre = own->WorldBounds().Center().y;
        for (engine::Collider* other : rig.world.FindAll<engine::Collider>()) {
            if (other == own || !other->IsInPhysicsWorld() || other->IsQueryOnly() || other->IsTrigger()) continue;
            const engine::Bounds b = other->WorldBounds();
            const bool overlaps = b.min.x <= box.max.x && b.max.x >= box.min.x && b.min.y <= box.max.y &&
                                  b.max.y >= box.min.y && b.min.z <= box.max.z && b.max.z >= box.min.z;
            if (overlaps && b.Center().y < centre) return true;
        }
        return false;
    }

    /// Fires at the barrel straight ahead and waits for the bullet to reach it.
    void ShootTheBarrel() {
        rig.Wait(1.0f);  // the warm-up is long over
        rig.ZoomUp();
        rig.Release();
        rig.Wait(0.3f);  // the bullet reaches the barrel 19 units away
        ASSERT_FALSE(house->BigRenderer->Enabled()) << "the house came down";
    }

    /// Fragments still simulated and neither asleep nor settled.
    int Moving() const {
        int moving = 0;
        for (engine::Rigidbody* body : Fragments()) {
            if (body->Actor() != nullptr && !body->IsKinematic() && !body->IsSleeping()) ++moving;
        }
        return moving;
    }

    engine::PhysicsWorld& Physics() { return rig.world.GetModule<engine::PhysicsWorld>(); }

    engine::ScopedDataDirectory folder;
    guntest::GunRig rig;
    std::shared_ptr<engine::ContentLibrary> content;
    std::shared_ptr<engine::Template> yard;
    game::BuildingExplodable* house = nullptr;
    engine::DestructionKit* kit = nullptr;
    game::ChangeLayerOnCollapse* changer = nullptr;
    int debris = -1;
};

TEST_F(HouseCollapseTest, AShotBarrelBringsTheHouseDownAndTheRubbleSettles) {
    rig.Wait(1.0f);  // the warm-up is long over
    ASSERT_TRUE(house->BigRenderer->Enabled());
    ASSERT_FALSE(house->ShatterObject->ActiveSelf()) << "the fragments wait hidden";
    const int pieces = static_cast<int>(kit->Pieces().size());
    ASSERT_EQ(pieces, 40) << "the upper storey and the roof";
    for (engine::FracturePiece* p : kit->Pieces()) ASSERT_TRUE(kit->IsResting(*p)) << p->Owner().Name();
    ASSERT_EQ(kit->ActivatedCount(), 0) << "the warm-up sets no kit piece loose";

    rig.ZoomUp();
    rig.Release();
    rig.Wait(0.3f);  // the bullet reaches the barrel 19 units away

    EXPECT_FALSE(house->BigRenderer->Enabled()) << "the intact house is hidden";
    EXPECT_TRUE(house->ShatterObject->ActiveInHierarchy());
    std::vector<engine::Vector3> start;
    for (engine::FracturePiece* p : kit->Pieces()) start.push_back(p->GetTransform().Position());

    rig.Wait(5.0f);
    // Everything the kit let go is on the debris layer; what it still holds rests on something.
    int fallen = 0;
    const std::vector<engine::FracturePiece*> kitPieces = kit->Pieces();
    for (std::size_t i = 0; i < kitPieces.size(); ++i) {
        engine::FracturePiece& p = *kitPieces[i];
        if (kit->IsResting(p)) {
            EXPECT_TRUE(p.Body()->IsKinematic());
            EXPECT_TRUE(RestsOnSomething(p)) << p.Owner().Name() << " is left floating";
            EXPECT_EQ(p.Owner().Layer(), engine::PhysicsLayers::IndexOf("Building"));
        } else {
            EXPECT_EQ(p.Owner().Layer(), debris) << p.Owner().Name();
            EXPECT_FALSE(p.Body()->IsKinematic());
            if (p.GetTransform().Position().y < start[i].y - 1.0f) ++fallen;
        }
    }
    EXPECT_GT(kit->ActivatedCount(), pieces / 2) << "the side by the barrel comes down";
    EXPECT_GT(fallen, pieces / 3) << "and falls";

    rig.Wait(7.0f);
    int moving = 0;
    int asleep = 0;
    int loose = 0;
    for (engine::Rigidbody* body : Fragments()) {
        if (body->IsKinematic() || body->Actor() == nullptr) continue;
        ++loose;
        if (glm::length(body->Velocity()) > 0.2f) ++moving;
        if (body->IsSleeping()) ++asleep;
    }
    EXPECT_EQ(moving, 0) << "the rubble has come to rest";
    EXPECT_EQ(asleep, loose) << "and gone to sleep";
}

TEST_F(HouseCollapseTest, TheRubbleComesToRestWithNothingLeftHanging) {
    ShootTheBarrel();
    rig.Wait(5.0f);
    // Five seconds on, only a piece the kit still holds may be kinematic, and only on something.
    int loose = 0;
    for (engine::Rigidbody* body : Fragments()) {
        const std::string& name = body->Owner().Name();
        ASSERT_NE(body->Actor(), nullptr) << name << " left the world";
        if (!body->IsKinematic()) {
            ++loose;
            continue;
        }
        const auto* piece = body->GetComponent<engine::FracturePiece>();
        ASSERT_NE(piece, nullptr) << name << " is frozen in place but no kit holds it";
        EXPECT_TRUE(kit->IsResting(*piece)) << name;
        EXPECT_TRUE(RestsOnSomething(*piece)) << name << " is left floating";
    }
    EXPECT_GT(loose, 40) << "most of the house came down";
    for (engine::FracturePiece* p : kit->Pieces()) {
        if (!kit->IsResting(*p)) {
            EXPECT_EQ(p->Owner().Layer(), debris) << p->Owner().Name();
        }
    }
    // The heap stops within a few more seconds (about seven after the blast), and what lies
    // still stands as static colliders.
    const float more = rig.SecondsUntil([this] { return Moving() == 0; }, 4.0f);
    EXPECT_GE(more, 0.0f) << Moving() << " fragments still move nine seconds after the blast";
    EXPECT_GT(Physics().SettledBodyCount(), loose * 3 / 4);
    for (engine::Rigidbody* body : Fragments()) {
        if (!body->IsKinematic()) {
            EXPECT_LT(glm::length(body->Velocity()), 0.2f) << body->Owner().Name();
            EXPECT_TRUE(RestsOnSomething(*body)) << body->Owner().Name() << " settled in the air";
        }
    }
}

TEST_F(HouseCollapseTest, ASecondExplosionThrowsSettledRubbleAgain) {
    ShootTheBarrel();
    ASSERT_GE(rig.SecondsUntil([this] { return Moving() == 0; }, 10.0f), 0.0f);
    const int settled = Physics().SettledBodyCount();
    ASSERT_GT(settled, 0);
    // The highest settled fragment that explosions still look for (the kit's pieces went to
    // the debris layer, which they do not), and a blast one unit below it: nothing lies above
    // it to stop it.
    const int building = engine::PhysicsLayers::IndexOf("Building");
    engine::Rigidbody* target = nullptr;
    for (engine::Rigidbody* body : Fragments()) {
        if (body->IsKinematic() || !body->IsSleeping() || body->Owner().Layer() != building) continue;
        if (target == nullptr || body->Position().y > target->Position().y) target = body;
    }
    ASSERT_NE(target, nullptr);
    const engine::Vector3 rest = target->Position();
    game::ExplosionExecutor::Explode(rest + engine::Vector3(0.0f, -1.0f, 0.0f), 3000.0f, 4.0f);
    EXPECT_FALSE(target->IsSleeping()) << "woken by the push";
    EXPECT_LT(Physics().SettledBodyCount(), settled);
    rig.Frames(1);
    EXPECT_GT(target->Velocity().y, 1.0f) << "thrown away from the blast";
    rig.Wait(0.5f);
    EXPECT_GT(glm::length(target->Position() - rest), 0.3f);
}

TEST_F(HouseCollapseTest, ShotsPassThroughWhereTheHouseStood) {
    const int shotLayers = engine::PhysicsLayers::GetMask({"Default", "Building"});
    // From the rifle's eye, at the house's top storey: clear of the rubble once it is down.
    const engine::Vector3 eye = rig.pivot.GetTransform().Position();
    const engine::Bounds outline = house->BigCollider->WorldBounds();
    const engine::Vector3 top{outline.Center().x, outline.max.y - 0.5f, outline.Center().z};
    const engine::Ray ray{eye, glm::normalize(top - eye)};
    rig.Wait(1.0f);
    auto hit = Physics().Raycast(ray, 100.0f, shotLayers, engine::QueryTriggers::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, house->BigCollider.Get()) << "the standing house stops the shot";

    ShootTheBarrel();
    rig.Wait(8.0f);
    hit = Physics().Raycast(ray, 100.0f, shotLayers, engine::QueryTriggers::Ignore);
    if (hit.has_value()) {
        EXPECT_NE(hit->collider, house->BigCollider.Get()) << "an invisible outline stopped the shot";
        EXPECT_NE(hit->collider->GetComponent<game::FragmentExplodable>(), nullptr)
            << "only rubble still standing there may: " << hit->collider->Owner().Path();
    }
    // The outline is still what a later explosion finds the house by.
    EXPECT_TRUE(house->BigCollider->Enabled());
    EXPECT_EQ(house->Owner().Layer(), engine::PhysicsLayers::IndexOf("ExplosionDetection"));
}

}  // namespace
