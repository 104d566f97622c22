// The shipped figures, bullet and player as the game loads them: every clip's bones exist on
// the figure that plays it, the ragdolls are jointed bone by bone, the animator contracts hold.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AgentsTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ContentLibrary.h"
#include "game/agents/AgentAnimEventsListener.h"
#include "game/agents/AgentView.h"
#include "game/agents/BulletLifetime.h"
#include "game/agents/BulletView.h"
#include "game/agents/RigidbodyHolder.h"
#include "game/composition/GameTypes.h"
#include "game/core/BodyPartMono.h"
#include "game/player/PlayerView.h"

namespace {

using namespace agentstest;

// Loads the shipped templates and inspects their object trees without running a world. What it
// checks are agreements between content and code that rest on names and references: layers, body
// part tags, joints, animator parameters, clip events and bone paths. The fixture registers the
// game's types and fills the layer table first, then each test loads templates through the shared
// library and walks down from their roots. A renamed bone or a missing tag in a content file
// therefore shows up here and not in the middle of a level.
class ShippedContent : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        engine::EngineContent::LoadLayers(content, "layers.json");
    }
    // The layer table is static and would otherwise outlast the fixture and leak into the next
    // test.
    void TearDown() override { engine::PhysicsLayers::Reset(); }

    ContentOverlay overlay{"game/agents/content"};  // the shipped content with the layer table
    // Must stay below the overlay: members are built in the order they are declared, and this one
    // needs the folder's path. It is also destroyed first, while the folder still exists.
    engine::ContentLibrary content{overlay.Path()};
};

// One row of the figure test. The civil flag decides what differs between the rows: a civilian has
// no rifle and its clips raise no OnShot.
struct Figure {
    const char* file;
    const char* root;
    bool civil;
};

// Runs the same checks on both figures, from the living body through its ragdolls to the animator.
// The ASSERT lines guard pointers that later lines follow, so a broken template ends the test with
// a message and not a crash.
TEST_F(ShippedContent, FiguresKeepTheContractsTheirClassesExpect) {
    for (const Figure& f : {Figure{"templates/agents/enemy.json", "Enemy", false},
                            Figure{"templates/agents/civilian.json", "Civilian", true}}) {
        SCOPED_TRACE(f.file);
        // Held for the whole pass, since the root and the components found below it belong to this
        // template.
        auto figure = content.Load<engine::Template>(f.file);
        engine::SceneObject& root = figure->Root();
        auto* view = root.GetComponent<game::AgentView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->IsCivil(), f.civil);
        EXPECT_FALSE(view->HasDestination()) << "destinations are set per level";
        EXPECT_NE(root.GetComponent<game::AgentAnimEventsListener>(), nullptr) << "beside the animator";
        // This is the collider the level tests aim at for a head shot, so its tag has to say Head.
        ASSERT_NE(view->headCollider.Get(), nullptr);
        auto* headTag = view->headCollider->Owner().GetComponent<game::BodyPartMono>();
        ASSERT_NE(headTag, nullptr);
        EXPECT_EQ(headTag->BodyPart, game::BodyPart::Head);
        // Comparing the two truths checks both directions: an enemy without a rifle fails, and so
        // does a civilian with one.
        EXPECT_EQ(view->Weapon() != nullptr, !f.civil) << "enemies hold a rifle";
        if (view->Weapon() != nullptr) {
            auto* collider = view->Weapon()->GetComponent<engine::Collider>();
            ASSERT_NE(collider, nullptr) << "a dropped rifle needs a collider";
            EXPECT_FALSE(collider->Enabled()) << "off while held";
        }

        // Every body collider of the living figure names its part.
        std::set<game::BodyPart> parts;
        for (engine::Collider* collider : root.GetComponentsInChildren<engine::Collider>(true)) {
            // The living body's colliders are on layer 0, while the ragdoll bones have a layer of
            // their own, checked further down.
            if (collider->Owner().Layer() != 0) continue;  // ragdolls
            // The rifle hangs inside the figure but is no part of the body, so its collider needs
            // no tag.
            if (view->Weapon() != nullptr && collider->Owner().GetTransform().IsChildOf(view->Weapon()->GetTransform())) continue;
            auto* tag = collider->Owner().GetComponent<game::BodyPartMono>();
            ASSERT_NE(tag, nullptr) << collider->Owner().Path();
            parts.insert(tag->BodyPart);
        }
        // The set counts distinct parts, so two colliders tagged as torso still count once.
        EXPECT_EQ(parts.size(), 4u) << "head, torso and both legs";

        // Two ragdolls, inactive, of jointed bones on the ragdoll layer, mincing head and legs.
        const int ragdollLayer = engine::PhysicsLayers::IndexOf("Ragdoll");
        int ragdolls = 0;
        // Passing true takes in inactive objects; the holders are expected to be inactive and
        // would be missed without it.
        for (game::RigidbodyHolder* holder : root.GetComponentsInChildren<game::RigidbodyHolder>(true)) {
            ++ragdolls;
            EXPECT_FALSE(holder->Owner().ActiveSelf());
            EXPECT_EQ(holder->Rigidbodies.size(), 11u);
            int joints = 0;
            for (const auto& bone : holder->Rigidbodies) {
                ASSERT_TRUE(bone);
                EXPECT_EQ(bone->Owner().Layer(), ragdollLayer);
                // A bone without a joint is allowed here, because the pelvis has none; the count
                // after the loop catches a second one.
                if (auto* joint = bone->Owner().GetComponent<engine::Joint>()) {
                    ++joints;
                    ASSERT_TRUE(joint->ConnectedBody()) << bone->Owner().Path();
                    // A ragdoll leaves the figure when it falls, so a joint tied to the other
                    // ragdoll or to the living body would hold it to something outside itself.
                    EXPECT_TRUE(joint->ConnectedBody()->Owner().GetTransform().IsChildOf(holder->GetTransform()));
                }
            }
            // Eleven bones joined into one tree need 11 - 1 = 10 links. With fewer, some piece
            // would fall on its own.
            EXPECT_EQ(joints, 10) << "every bone but the pelvis hangs on another";
            std::set<game::BodyPart> minced;
            for (const auto& group : holder->BodyMincedParts) {
                minced.insert(group.BodyPart);
                for (const auto& piece : group.MincedParents) {
                    ASSERT_TRUE(piece);
                    // On a head shot the whole mesh is switched off and the minced piece on. A
                    // piece already active in the template would show beside the intact limb.
                    EXPECT_FALSE(piece->ActiveSelf()) << "shattered pieces wait";
                }
            }
            // The sets must match exactly, so a missing leg fails and so does an added torso
            // group.
            EXPECT_EQ(minced, (std::set<game::BodyPart>{game::BodyPart::Head, game::BodyPart::LeftLeg, game::BodyPart::RightLeg}));
        }
        EXPECT_EQ(ragdolls, 2);

        // The animator's contract with the state machine and the listener.
        auto* animator = root.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        const auto& controller = *animator->Controller();
        for (const char* trigger : {"ShotReact", "Run", "Shooting", "GetHitReact"}) {
            // The lookup gives an index, and a negative one is taken as not found. Triggers are
            // set by name, so a spelling change in the content has to be matched in the code.
            EXPECT_GE(controller.FindParameter(trigger), 0) << trigger;
        }
        for (const char* number : {"Offset", "ShootingSpeedMul"}) EXPECT_GE(controller.FindParameter(number), 0) << number;
        std::set<std::string> operations;
        for (const auto& state : controller.States()) {
            // Operations are gathered over all states into one set, so it does not matter which
            // clip raises an event or how often. The comparison below also fails on an extra name,
            // not just on a missing one.
            for (const auto& event : state.clip.events) operations.insert(event.operation);
        }
        std::set<std::string> expected{"OnShotReactAnimEnd", "OnGetHitAnimEnd"};
        if (!f.civil) expected.insert("OnShot");
        EXPECT_EQ(operations, expected);

        // Every bone a clip poses is on the figure.
        for (const std::string& path : controller.BonePaths()) {
            // Paths are followed from the figure's root, so moving a bone under another parent
            // breaks its clips just as renaming it does.
            EXPECT_NE(root.GetTransform().Find(path), nullptr) << path;
        }
    }
}

// Checks the enemy bullet, then the player it has to hit, then the three rifles. Both layers are
// looked up by name in the table loaded during set-up.
TEST_F(ShippedContent, TheBulletAndThePlayer) {
    auto bullet = content.Load<engine::Template>("templates/agents/enemy_bullet.json");
    engine::SceneObject& b = bullet->Root();
    EXPECT_EQ(b.Layer(), engine::PhysicsLayers::IndexOf("EnemyBullet"));
    EXPECT_NE(b.GetComponent<game::BulletView>(), nullptr);
    ASSERT_NE(b.GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(b.GetComponent<engine::Rigidbody>()->UseGravity()) << "a straight tracer";
    ASSERT_NE(b.GetComponent<game::BulletLifetime>(), nullptr);
    EXPECT_GT(b.GetComponent<game::BulletLifetime>()->lifetime, 1.0f);

    auto player = content.Load<engine::Template>("templates/player/player.json");
    engine::SceneObject& p = player->Root();
    auto* view = p.GetComponent<game::PlayerView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->WeaponPlace(), nullptr);
    bool hitbox = false;
    for (engine::Collider* collider : p.GetComponentsInChildren<engine::Collider>(true)) {
        // One collider on the Player layer is enough; the others may be on different layers.
        hitbox = hitbox || collider->Owner().Layer() == engine::PhysicsLayers::IndexOf("Player");
    }
    EXPECT_TRUE(hitbox) << "enemy bullets need something to hit";
    const auto& controller = *p.GetComponent<engine::Animator>()->Controller();
    EXPECT_GE(controller.FindParameter("Reload"), 0);
    for (const std::string& path : controller.BonePaths()) EXPECT_NE(p.GetTransform().Find(path), nullptr) << path;
    for (const char* rifle : {"templates/player/rifle_1.json", "templates/player/rifle_2.json", "templates/player/rifle_3.json"}) {
        // Each rifle needs at least four children under its root.
        EXPECT_GT(content.Load<engine::Template>(rifle)->Root().GetTransform().ChildCount(), 3) << rifle;
    }
}

}  // namespace
