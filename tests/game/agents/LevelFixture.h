#pragma once

// The test level: two enemies and a civilian from the shipped templates, the player's body,
// the HUD, the result windows and the rifle, composed from content files.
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


namespace agentstest {

inline constexpr float kFrame = 0.02f;
inline const engine::Vector2 kFireButton{600.0f, 300.0f};

/// The test level of tests/game/agents/content, loaded through the real composition with
/// the shipped templates, and ways to shoot in it through the fire button.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        game::RegisterGameTypes();
        content = std::make_shared<engine::ContentLibrary>(overlay.Path());
        engine::EngineContent::LoadLayers(*content, "layers.json");
        manager.SetContent(content);
        manager.SetBuildList({{"Boot", "scenes/boot.json"}, {"Level", LevelFile()}});
        projectTemplate = content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*projectTemplate);
        world.GetModule<engine::EventSystem>().SetDragThreshold(0.0f);
        manager.LoadSceneNow("Boot");
        manager.LoadSceneNow("Level");
        world.StepFrames(10, kFrame);  // the level chosen, the rifle reloaded
    }
    /// The level scene to load.
    virtual std::string LevelFile() const { return "scenes/level.json"; }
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

}  // namespace agentstest
