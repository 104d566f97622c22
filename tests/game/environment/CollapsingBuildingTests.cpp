// Collapsing buildings: the fragments' warm-up, the collapse, and the destruction kit's
// pieces moving to their layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EnvironmentRig.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/FracturePiece.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/EnvironmentTypes.h"
#include "game/environment/ChangeLayerOnCollapse.h"
#include "game/environment/ExplosionExecutor.h"
#include "game/environment/FragmentExplodable.h"
#include "game/environment/PreExplodeManager.h"

namespace envtest {
namespace {

using engine::Vector3;

// Differs from the rig's layers 8, 9 and 10, so a piece that has moved can be told from one still
// on the "Building" layer.
inline constexpr int DebrisLayer = 13;

class BuildingTest : public EnvironmentTest {
protected:
    void SetUp() override {
        engine::PhysicsLayers::Reset();
        EnvironmentTest::SetUp();
        // Must follow the base SetUp, which resets the layer table and would drop a name given
        // earlier.
        engine::PhysicsLayers::SetName(DebrisLayer, "Debris");
        engine::SceneObject& ground = scene.CreateObject("Ground");
        // The slab is 1 unit thick and centred at -0.5, so its top lies at y = 0 and a 1-unit
        // block centred at 0.5 stands exactly on it.
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({60, 1, 60});
    }

    /// A fragment box of `size` at local `at` under `parent`: kinematic body, collider,
    /// FragmentExplodable, on the "Building" layer.
    static engine::SceneObject& Fragment(engine::SceneObject& parent, const std::string& name, const Vector3& at,
                                         const Vector3& size = Vector3(1.0f)) {
        engine::SceneObject& f = parent.CreateChild(name);
        f.SetLayer(BuildingLayer);
        f.GetTransform().SetLocalPosition(at);
        f.AddComponent<engine::BoxCollider>().SetSize(size);
        auto& body = f.AddComponent<engine::Rigidbody>();
        body.SetIsKinematic(true);
        body.SetMass(5.0f);
        f.AddComponent<game::FragmentExplodable>();
        return f;
    }

    /// A house at `at`: a 3 x 1 x 1 row of fragment blocks standing on the ground, listed
    /// to the manager in the order `order`, behind a query-only collider and an intact mesh.
    game::BuildingExplodable& House(const Vector3& at, std::vector<int> order = {0, 1, 2}) {
        engine::SceneObject& house = scene.CreateObject("House");
        // The house stays inactive until every field is assigned, so no component comes to life
        // with half of its references. SetActive(true) at the end starts it.
        house.SetActive(false);
        house.SetLayer(BuildingLayer);
        house.GetTransform().SetPosition(at);
        auto& big = house.AddComponent<engine::BoxCollider>();
        big.SetSize({3, 1, 1});
        big.SetCenter({0, 0.5f, 0});
        // The outline covers x from -1.5 to 1.5, the very space the three blocks fill. Query-only
        // keeps it visible to rays and overlaps without it pushing the blocks apart.
        big.SetQueryOnly(true);
        auto& renderer = house.AddComponent<engine::MeshRenderer>();
        engine::SceneObject& shatter = house.CreateChild("Shatter");
        shatter.SetActive(false);
        auto& manager = shatter.AddComponent<game::PreExplodeManager>();
        for (int i = 0; i < 3; ++i) Fragment(shatter, "F" + std::to_string(i), {static_cast<float>(i) - 1.0f, 0.5f, 0});
        // Only the manager's list follows `order`; the hierarchy stays F0, F1, F2. Each entry must
        // be an index from 0 to 2.
        for (int i : order) {
            manager.fragmentExplodables.emplace_back(
                shatter.Children()[static_cast<std::size_t>(i)]->GetComponent<game::FragmentExplodable>());
        }
        auto& building = house.AddComponent<game::BuildingExplodable>();
        building.preExplodeManager = &manager;
        building.BigCollider = &big;
        building.BigRenderer = &renderer;
        building.ShatterObject = &shatter;
        house.SetActive(true);
        return building;
    }

    // `i` is the place in the hierarchy, not in the manager's list, so it means the same block
    // whatever order the house was built with.
    static game::FragmentExplodable& FragmentOf(game::BuildingExplodable& b, int i) {
        return *b.ShatterObject->Children()[static_cast<std::size_t>(i)]->GetComponent<game::FragmentExplodable>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

TEST_F(BuildingTest, TheWarmUpRunsInOrderAndTheManagerGoesWhenTheLastFragmentReports) {
    game::BuildingExplodable& house = House({0, 0, 0}, {2, 0, 1});
    game::PreExplodeManager& manager = *house.preExplodeManager;
    EXPECT_TRUE(manager.Owner().ActiveSelf()) << "the building switches its manager on";

    // Frame by frame: kinematic for two frames, loose for 0.1 s, then frozen back.
    std::vector<std::string> trace;
    int lastFrameActive = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        Frame();
        // Fragment 0 stands for all three here; the loop after the trace checks each of them in
        // its final state.
        const bool loose = !FragmentOf(house, 0)._rigidbody->IsKinematic();
        trace.push_back(std::to_string(frame) + (loose ? " loose" : " held"));
        if (manager.Owner().ActiveSelf()) {
            lastFrameActive = frame;
            // A manager still active after a frame with three reports would mean it switched off
            // late, so the count is checked in every active frame.
            EXPECT_LT(manager.PreExplodedFragments().size(), 3u) << "active only while a report is missing";
        }
    }
    EXPECT_EQ(trace[0], "1 held");
    EXPECT_EQ(trace[1], "2 held");
    EXPECT_EQ(trace[2], "3 loose");
    // The trace counts from 0 and frames from 1, so this entry is the frame after the last active
    // one. With 7 as the last, trace[7] is "8 held": the freeze and the switch-off fall in the
    // same frame.
    EXPECT_EQ(trace[lastFrameActive], std::to_string(lastFrameActive + 1) + " held");
    // 0.1 s of 0.02 s frames after frame 3.
    EXPECT_GE(lastFrameActive, 7);
    // 0.1 s is five steps of 0.02 s, counted from frame 3. Two values are allowed because summed
    // float steps may fall just short of 0.1 and cost one more frame.
    EXPECT_LE(lastFrameActive, 8);

    ASSERT_EQ(manager.PreExplodedFragments().size(), 3u);
    const std::vector<game::FragmentExplodable*> order{&FragmentOf(house, 2), &FragmentOf(house, 0), &FragmentOf(house, 1)};
    // Reports arrive in list order 2, 0, 1, which differs from the hierarchy, so a manager that
    // walked its children instead would fail here.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(manager.PreExplodedFragments()[i].Get(), order[i]) << i;
    EXPECT_FALSE(manager.Owner().ActiveSelf());
    for (int i = 0; i < 3; ++i) {
        game::FragmentExplodable& f = FragmentOf(house, i);
        EXPECT_TRUE(f._rigidbody->IsKinematic());
        // Compared exactly, not within a tolerance: the pose has to be put back from the record,
        // since simulating back to it would leave small errors.
        EXPECT_EQ(f.GetTransform().Position(), Vector3(static_cast<float>(i) - 1.0f, 0.5f, 0.0f)) << i;
        EXPECT_EQ(f.GetTransform().Position(), f.RecordedStart().position);
        EXPECT_EQ(f.GetTransform().Rotation(), f.RecordedStart().rotation);
        EXPECT_EQ(f._rigidbody->Velocity(), Vector3(0.0f));
    }
    EXPECT_TRUE(house.BigRenderer->Enabled());
}

TEST_F(BuildingTest, TheManagerIsSwitchedOffExactlyAtTheLastReport) {
    game::BuildingExplodable& house = House({0, 0, 0});
    game::PreExplodeManager& manager = *house.preExplodeManager;
    // The reports are made by hand with no frame in between, so the fragments' own warm-up cannot
    // add one. Their order 1, 0, 2 is not the list order 0, 1, 2, so the order does not matter.
    manager.PreExploded(FragmentOf(house, 1));
    manager.PreExploded(FragmentOf(house, 0));
    EXPECT_TRUE(manager.Owner().ActiveSelf());
    manager.PreExploded(FragmentOf(house, 2));
    EXPECT_FALSE(manager.Owner().ActiveSelf());
}

TEST_F(BuildingTest, AManagerWithoutFragmentsStartsNothingAndStaysOn) {
    engine::SceneObject& o = scene.CreateObject("Manager");
    auto& manager = o.AddComponent<game::PreExplodeManager>();
    // Longer than the 7 or 8 frames a full warm-up takes, so an empty list treated as "all have
    // reported" would have switched the manager off by now.
    Frames(15);
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_TRUE(manager.PreExplodedFragments().empty());
}

TEST_F(BuildingTest, AFragmentReachedBeforeTheCollapseStaysAndAfterItIsThrown) {
    game::BuildingExplodable& house = House({0, 0, 0});
    Frame();  // warm-up started: fragments active and held
    game::FragmentExplodable& f = FragmentOf(house, 2);
    // The block is centred at x = 1 and the blast at x = 3, so a loose body would be driven
    // towards -x. A held one must keep both its place and its zero velocity.
    f.Explode({3, 0.5f, 0}, 10.0f, 500.0f);
    Frame();
    EXPECT_EQ(f.GetTransform().Position(), Vector3(1, 0.5f, 0));
    EXPECT_EQ(f._rigidbody->Velocity(), Vector3(0.0f));
    // With the two frames above this makes 12, past the end of the warm-up, so the collapse below
    // starts from a standing house.
    Frames(10);  // standing

    house.Explode({-3, 0.5f, 0}, 10.0f, 500.0f);
    EXPECT_FALSE(house.BigRenderer->Enabled());
    EXPECT_TRUE(house.BigCollider->Enabled()) << "left as it is";
    EXPECT_TRUE(house.ShatterObject->ActiveInHierarchy());
    Frame();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(FragmentOf(house, i)._rigidbody->IsKinematic()) << i;
    // The blast at x = -3 throws the blocks towards +x. This speed is kept because the next push
    // comes from the other side and is judged by the change, not by the sign of the result.
    const float before = f._rigidbody->Velocity().x;
    EXPECT_GT(before, 0.5f) << "thrown away from the explosion";
    // Now loose, the same explosion reaching the fragment directly pushes it (from the right).
    f.Explode({3, 0.5f, 0}, 10.0f, 500.0f);
    Frame();
    EXPECT_LT(f._rigidbody->Velocity().x, before - 0.5f);
}

TEST_F(BuildingTest, ABarrelCollapsesTheBuildingAndASecondExplosionPushesAgain) {
    game::BuildingExplodable& house = House({0, 0, 0});
    Frames(12);
    // The executor takes force before radius, while Explode on a building or fragment takes the
    // distance first. Here that is force 400 and radius 6, with block centres 2, 3 and 4 units
    // away.
    game::ExplosionExecutor::Explode({-3, 0.5f, 0}, 400.0f, 6.0f);
    Frame();
    std::vector<float> first;
    for (int i = 0; i < 3; ++i) first.push_back(FragmentOf(house, i)._rigidbody->Velocity().x);
    for (float v : first) EXPECT_GT(v, 0.2f);
    // The collider is still there: the second explosion collapses the building again,
    // and each fragment (found on its own too) is pushed once more.
    game::ExplosionExecutor::Explode({-3, 0.5f, 0}, 400.0f, 6.0f);
    Frame();
    // The second push adds to the speed left from the first, so each block is compared with its
    // own earlier value.
    for (int i = 0; i < 3; ++i) EXPECT_GT(FragmentOf(house, i)._rigidbody->Velocity().x, first[static_cast<std::size_t>(i)] + 0.2f) << i;
}

TEST_F(BuildingTest, AfterTheCollapseShotsPassWhereTheBuildingStoodAndExplosionsStillFindIt) {
    game::BuildingExplodable& house = House({0, 0, 10});
    Frames(12);  // standing: the fragments are hidden, only the outline is there
    auto& physics = world.GetModule<engine::PhysicsWorld>();
    // The two masks differ by "ExplosionDetection" alone. Moving the outline to that layer
    // therefore hides it from shots while explosions still find it, with the collider left
    // enabled.
    const int shotMask = engine::PhysicsLayers::GetMask({"Default", "Building"});
    const int explosionMask = engine::PhysicsLayers::GetMask({"Building", "Default", "ExplosionDetection"});
    // A shot from the player's side, level with the top of the house.
    const engine::Ray shot{{0, 0.9f, 0}, {0, 0, 1}};
    // The house's front face is at z = 9.5 and its top at y = 1, so a level ray at 0.9 meets the
    // outline just below the edge.
    auto hit = physics.Raycast(shot, 100.0f, shotMask, engine::QueryTriggers::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, house.BigCollider.Get()) << "the standing house stops the shot";

    // Set off 1.5 units in front of the face, which drives the blocks away along the shot's own
    // direction. Some may still lie on the line, so a hit on rubble is accepted below.
    game::ExplosionExecutor::Explode({0, 0.5f, 8}, 3000.0f, 6.0f);
    Frames(100);  // the blocks are thrown out of the way
    hit = physics.Raycast(shot, 100.0f, shotMask, engine::QueryTriggers::Ignore);
    if (hit.has_value()) {
        EXPECT_NE(hit->collider, house.BigCollider.Get()) << "an invisible outline stopped the shot";
        EXPECT_NE(hit->collider->GetComponent<game::FragmentExplodable>(), nullptr) << "only rubble may";
    }
    EXPECT_TRUE(house.BigCollider->Enabled());
    EXPECT_EQ(house.Owner().Layer(), DetectionLayer);

    // A second explosion still finds the outline.
    engine::Collider* found[200] = {};
    const int count = physics.OverlapSphereNonAlloc({0, 0.5f, 10}, 1.0f, found, 200, explosionMask);
    // Rubble near the spot can fill the buffer as well, in no promised order, so the outline is
    // searched for among the first `count` entries.
    EXPECT_NE(std::find(found, found + count, house.BigCollider.Get()), found + count);
}

TEST_F(BuildingTest, ACollapseDuringTheWarmUpLeavesTheBuildingDown) {
    game::BuildingExplodable& house = House({0, 0, 0});
    // Frame 3 is the first loose one and the freeze comes about five frames later, so frame 4
    // falls inside the warm-up.
    Frames(4);  // the fragments are loose for their warm-up
    house.Explode({-3, 0.5f, 0}, 10.0f, 2000.0f);
    // 0.6 s, well past the 0.1 s warm-up, so a freeze still pending from before the collapse would
    // have run and put the blocks back.
    Frames(30);
    EXPECT_TRUE(house.ShatterObject->ActiveInHierarchy()) << "the fragments stay shown";
    EXPECT_TRUE(house.preExplodeManager->HasCollapsed());
    for (int i = 0; i < 3; ++i) {
        game::FragmentExplodable& f = FragmentOf(house, i);
        EXPECT_FALSE(f._rigidbody->IsKinematic()) << i;
        EXPECT_NE(f.GetTransform().Position(), f.RecordedStart().position) << i;
    }
}

// --- The destruction kit's pieces -----------------------------------------------------------

class KitLayerTest : public BuildingTest {
protected:
    /// A watch post: two stacked 1-unit pieces on the ground at `x` and a third on top,
    /// authored dynamic (ChangeLayerOnCollapse holds them), on the "Building" layer.
    void Post(float x) {
        root = &scene.CreateObject("Post");
        root->SetActive(false);
        root->GetTransform().SetPosition({x, 0, 0});
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject& p = Fragment(*root, "P" + std::to_string(i), {0, 0.5f + static_cast<float>(i), 0});
            // Undoes the kinematic body that Fragment() sets up, so that a piece found held later
            // was held by the component under test.
            p.GetComponent<engine::Rigidbody>()->SetIsKinematic(false);
            p.AddComponent<engine::FracturePiece>().SetExplosionForce(2400.0f);
            pieces.push_back(&p);
        }
        changer = &root->AddComponent<game::ChangeLayerOnCollapse>();
        changer->ToLayer = "Debris";
        for (engine::SceneObject* p : pieces) changer->ShatterRigids.emplace_back(p);
        kit = &root->AddComponent<engine::DestructionKit>();
        // The handler is bound by its name as text, so renaming the method still compiles and
        // shows up only when the pieces fail to change layer.
        kit->AddActivationBinding({root, "ShatterRigidOnActivationEvent"});
        root->SetActive(true);
    }

    // Plain pointers to objects the scene owns. They are null, and `pieces` empty, until Post()
    // runs, so each test calls it first and once.
    engine::SceneObject* root = nullptr;
    std::vector<engine::SceneObject*> pieces;
    game::ChangeLayerOnCollapse* changer = nullptr;
    engine::DestructionKit* kit = nullptr;
};

TEST_F(KitLayerTest, PiecesRestFromTheFirstFrameAndExplodeAllMovesNothingYet) {
    Post(0);
    Frame();
    EXPECT_EQ(changer->TargetLayer(), DebrisLayer);
    std::vector<Vector3> held;
    for (engine::SceneObject* p : pieces) {
        EXPECT_TRUE(p->GetComponent<engine::Rigidbody>()->IsKinematic());
        held.push_back(p->GetTransform().Position());
    }
    // No piece has been set loose yet, so there is nothing for this to push; the 20 frames after
    // it would show any late effect.
    changer->ExplodeAll();
    Frames(20);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->GetTransform().Position(), held[i]);
        EXPECT_EQ(pieces[i]->Layer(), BuildingLayer);
    }
    EXPECT_EQ(kit->ActivatedCount(), 0);
}

TEST_F(KitLayerTest, EveryPieceTheKitSetsLooseMovesToTheLayerOnce) {
    Post(0);
    Frame();
    // Strength 6000, radius 2.5, beside the bottom piece; the pieces need 2400. The bottom
    // piece's nearest point is 0.5 away (4800), the middle one's 0.71 (4303), the top one's
    // 1.58 (2205).
    game::ExplosionExecutor::Explode({-1, 0.5f, 0}, 6000.0f, 2.5f);
    // Checked with no frame in between, so the layer changes inside the Explode call. The force is
    // 6000 x (1 - distance / 2.5): at 0.5 that is 6000 x 0.8 = 4800, above the 2400 needed.
    EXPECT_EQ(pieces[0]->Layer(), DebrisLayer);
    EXPECT_EQ(pieces[1]->Layer(), DebrisLayer);
    EXPECT_EQ(pieces[2]->Layer(), BuildingLayer) << "held up by the middle piece for now";
    EXPECT_EQ(kit->ActivatedCount(), 2);
    // The top piece got too little force to break loose, so it can reach the layer only by losing
    // its support. This covers the second way a piece is activated.
    Frames(100);  // the bottom two are thrown out; the top piece loses its support and falls
    for (engine::SceneObject* p : pieces) {
        EXPECT_EQ(p->Layer(), DebrisLayer) << p->Name();
        EXPECT_FALSE(p->GetComponent<engine::Rigidbody>()->IsKinematic());
    }
    EXPECT_EQ(kit->ActivatedCount(), 3) << "each piece reported once";
    // It began centred at y = 2.5. A centre below 1 means it has come down to the ground and is
    // not resting on top of another piece.
    EXPECT_LT(pieces[2]->GetTransform().Position().y, 1.0f);
    // Loose pieces are pushed by ExplodeAll.
    const Vector3 before = pieces[2]->GetComponent<engine::Rigidbody>()->Velocity();
    changer->ExplodeAll();
    Frame();
    // The length of the change is measured because a fallen piece may lie on any side of the push,
    // so no single axis can be relied on.
    EXPECT_GT(glm::length(pieces[2]->GetComponent<engine::Rigidbody>()->Velocity() - before), 0.5f);
}

TEST_F(KitLayerTest, BuildingTypesAreRegisteredForContent) {
    // Registers the types explicitly before the lookup. Content finds a component by these exact
    // strings, and Find gives null for a name that is not registered.
    game::RegisterEnvironmentTypes();
    for (const char* name : {"BasicExplodable", "FragmentExplodable", "PreExplodeManager", "BuildingExplodable",
                             "ChangeLayerOnCollapse"}) {
        EXPECT_NE(engine::ComponentRegistry::Find(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace envtest
