// A small level composed from content files with the shipped enemy, civilian, bullet and
// player templates: two enemies and a civilian, shot through the gun's fire button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AgentsTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/math/Angles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/agents/AgentView.h"
#include "game/agents/BulletView.h"
#include "game/agents/EnemyHealthBarItem.h"
#include "game/agents/HealthBarsManager.h"
#include "game/agents/RigidbodyHolder.h"
#include "game/composition/GameTypes.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerController.h"
#include "game/ui/UINavigation.h"
#include "support/ExpectLog.h"

namespace {

using namespace agentstest;

constexpr float kFrame = 0.02f;
const engine::Vector2 kFireButton{600.0f, 300.0f};

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        game::RegisterGameTypes();
        content = std::make_shared<engine::ContentLibrary>(overlay.Path());
        engine::EngineContent::LoadLayers(*content, "layers.json");
        manager.SetContent(content);
        manager.SetBuildList({{"Boot", "scenes/boot.json"}, {"Level", "scenes/level.json"}});
        projectTemplate = content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*projectTemplate);
        world.GetModule<engine::EventSystem>().SetDragThreshold(0.0f);
        manager.LoadSceneNow("Boot");
        manager.LoadSceneNow("Level");
        world.StepFrames(10, kFrame);  // the level chosen, the rifle reloaded
    }
    void TearDown() override {
        engine::PhysicsLayers::Reset();
        engine::Screen::SetSize(1280, 720);
    }

    game::AgentView& Agent(const std::string& name) {
        engine::SceneObject* o = world.ActiveScene().Find("Content/Level 1/" + name);
        EXPECT_NE(o, nullptr) << name;
        return *o->GetComponent<game::AgentView>();
    }
    engine::Vector3 HeadOf(game::AgentView& agent) { return agent.headCollider->GetTransform().Position(); }
    engine::Vector3 ChestOf(game::AgentView& agent) {
        return agent.GetTransform().Find("Hips/Spine/TorsoMesh")->Position();
    }
    game::IGameController& Game() { return world.GetModule<engine::Composition>().ProjectContainer()->Resolve<game::IGameController>(); }
    engine::DiContainer& SceneContext() { return *world.GetModule<engine::Composition>().SceneContainer(world.ActiveScene()); }
    game::UINavigation& Windows() { return *game::UINavigation::Current(); }
    std::string TextAt(const std::string& path) {
        return world.ActiveScene().Find(path)->GetComponent<engine::Text>()->GetText();
    }
    void Frames(int n) { world.StepFrames(n, kFrame); }
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    void AimAt(const engine::Vector3& point) {
        engine::Camera* camera = SceneContext().Resolve<game::LevelsManager>().GetCamera();
        engine::Transform& t = camera->GetTransform();
        t.SetRotation(engine::Angles::LookRotation(point - t.Position()));
    }
    /// Raises the scope with the fire button, aims at `target()` and releases: one real shot,
    /// then waits for its bullet to arrive.
    template <class Target>
    void ShootAt(Target&& target) {
        game::GunController* gun = game::GunController::Current();
        ASSERT_NE(gun, nullptr);
        for (int i = 0; i < 100 && gun->State().Value() != game::EGunState::Idle &&
                        gun->State().Value() != game::EGunState::Zoomed;
             ++i) {
            Frames(1);
        }
        events().PointerDown(0, kFireButton);
        for (int i = 0; i < 100 && gun->State().Value() != game::EGunState::Zoomed; ++i) Frames(1);
        ASSERT_EQ(gun->State().Value(), game::EGunState::Zoomed);
        Frames(15);  // the last shot's recoil is over
        AimAt(target());
        const int ammo = gun->Ammo();
        events().PointerUp(0, kFireButton);
        Frames(1);
        ASSERT_EQ(gun->Ammo(), ammo - 1) << "the release fired";
        Frames(10);  // the bullet flies about 25 units at 360 per second
    }
    engine::EventSystem& events() { return world.GetModule<engine::EventSystem>(); }

    ContentOverlay overlay{"game/agents/content"};
    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::ContentLibrary> content;
    std::shared_ptr<engine::Template> projectTemplate;
    engine::World world;
    engine::SceneManager& manager = world.GetModule<engine::SceneManager>();
};

TEST_F(LevelTest, TheFirstShotAlertsEveryoneAndTwoHeadShotsWin) {
    game::AgentView& first = Agent("Enemy 1");
    game::AgentView& second = Agent("Enemy 2");
    game::AgentView& civilian = Agent("Civilian");
    EXPECT_EQ(Game().EnemyCount().Value(), 2);
    EXPECT_EQ(TextAt("Canvas/Hud/Enemies"), "0 / 2");
    ASSERT_EQ(game::HealthBarsManager::Current()->Bars().size(), 2u) << "enemies only";

    // A miss into the ground: every agent reacts in the same frame.
    ShootAt([] { return engine::Vector3(0.0f, 0.0f, -12.0f); });
    for (game::AgentView* agent : {&first, &second, &civilian}) {
        engine::Animator* animator = agent->GetComponent<engine::Animator>();
        const bool reacting = animator->CurrentStateName() == "ShotReact" || animator->NextStateName() == "ShotReact";
        EXPECT_TRUE(reacting) << agent->Owner().Name() << " is in " << animator->CurrentStateName();
    }

    ShootAt([&] { return HeadOf(first); });
    EXPECT_TRUE(first.isDead);
    EXPECT_FALSE(first.Owner().ActiveSelf()) << "the body is gone";
    EXPECT_EQ(Game().EnemyCount().Value(), 1);
    EXPECT_EQ(TextAt("Canvas/Hud/Enemies"), "1 / 2");
    game::RigidbodyHolder* ragdoll = first.Ragdoll();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_TRUE(ragdoll->Owner().ActiveInHierarchy());
    EXPECT_EQ(ragdoll->Owner().Parent(), nullptr) << "detached to the scene root";
    engine::Transform* head = ragdoll->GetTransform().Find("Head");
    EXPECT_FALSE(head->Find("Mesh")->Owner().ActiveSelf()) << "a head shot minces the head";
    EXPECT_TRUE(head->Find("Minced")->Owner().ActiveSelf());
    ASSERT_NE(first.Weapon(), nullptr);
    EXPECT_EQ(first.Weapon()->Parent(), nullptr) << "the rifle dropped";

    ShootAt([&] { return HeadOf(second); });
    EXPECT_TRUE(second.isDead);
    EXPECT_EQ(Game().EnemyCount().Value(), 0);
    EXPECT_EQ(TextAt("Canvas/Hud/Enemies"), "2 / 2");
    Seconds(1.7f);
    EXPECT_FALSE(Windows().IsVictoryShown()) << "two seconds after the last death, not sooner";
    Seconds(0.4f);
    EXPECT_TRUE(Windows().IsVictoryShown());
    EXPECT_FALSE(Windows().IsDefeatShown());
    EXPECT_FALSE(civilian.isDead);
}

TEST_F(LevelTest, KillingTheCivilianLosesTheLevelAndWithholdsVictory) {
    game::AgentView& civilian = Agent("Civilian");
    ShootAt([&] { return HeadOf(Agent("Enemy 1")); });
    ShootAt([&] { return HeadOf(Agent("Enemy 2")); });
    ShootAt([&] { return ChestOf(civilian); });  // within the victory's two seconds; 30 health
    ASSERT_TRUE(civilian.isDead);
    EXPECT_EQ(Game().EnemyCount().Value(), 0) << "a civilian is not counted";
    EXPECT_TRUE(Game().IsCivilKilled());
    Seconds(1.5f);
    EXPECT_FALSE(Windows().IsDefeatShown());
    Seconds(1.0f);
    EXPECT_TRUE(Windows().IsDefeatShown());
    EXPECT_EQ(TextAt("Canvas/Defeat/Reason"), "CIVILIAN KILLED");
    Seconds(3.0f);
    EXPECT_FALSE(Windows().IsVictoryShown());
}

TEST_F(LevelTest, EnemiesShootThePlayerDownTwentyHitsLater) {
    ShootAt([] { return engine::Vector3(0.0f, 0.0f, -12.0f); });  // alerts everyone
    auto& player = SceneContext().Resolve<game::PlayerController>();
    int lowest = player.Health();
    for (int i = 0; i < 120 * 50 && !Windows().IsDefeatShown(); ++i) {
        Frames(1);
        ASSERT_LE(player.Health(), lowest) << "health never comes back";
        lowest = player.Health();
    }
    ASSERT_TRUE(Windows().IsDefeatShown()) << "health left " << player.Health();
    EXPECT_EQ(player.Health(), 0) << "twenty bullets of 5";
    EXPECT_EQ(TextAt("Canvas/Hud/Health"), "0");
    EXPECT_EQ(TextAt("Canvas/Defeat/Reason"), "YOU'VE BEEN KILLED");
    EXPECT_TRUE(Game().IsPlayerKilled());
    EXPECT_FALSE(Windows().IsVictoryShown());
}

TEST_F(LevelTest, TwoQuickBodyHitsTheSecondIsRefused) {
    game::AgentView& enemy = Agent("Enemy 2");  // 150 health, no destination
    ShootAt([&] { return ChestOf(enemy); });
    EXPECT_EQ(enemy.currentHealth, 150 - 34);
    {
        testsupport::ExpectLogLine refused(engine::LogLevel::Error, "Agent is already in state: OnGetHit", 1);
        ShootAt([&] { return ChestOf(enemy); });  // within the 0.7 s hit reaction
    }
    EXPECT_EQ(enemy.currentHealth, 150 - 68) << "the damage itself was taken";
    EXPECT_FALSE(enemy.isDead);
    game::HealthBarsManager* bars = game::HealthBarsManager::Current();
    Frames(1);
    for (const auto& bar : bars->Bars()) {
        if (bar.enemy.Get() != &enemy) continue;
        EXPECT_TRUE(bar.enemyHealth->Owner().ActiveSelf()) << "a hurt enemy shows its bar";
    }
}

}  // namespace
