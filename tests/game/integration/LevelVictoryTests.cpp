// Every shipped level can be won by a player: the level is started as the game starts it, and
// each enemy in turn is aimed at through the look controls (a drag on the look area with the
// scope down, then the finger on the fire button fine-aiming with the scope up) and shot at
// the head by releasing the fire button, until the victory window opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/EngineContent.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/math/Angles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/agents/AgentView.h"
#include "game/composition/GameTypes.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"
#include "game/core/RootConfig.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerController.h"
#include "game/progression/SaveManager.h"
#include "game/ui/UINavigation.h"

namespace {

using namespace game;

const std::filesystem::path kContent = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kLookPointer = 1;
constexpr int kFirePointer = 2;

float Degrees(float radians) { return radians * 57.29578f; }

// The yaw (about up, 0 along +z) and pitch (positive looking down) of a direction.
struct Heading {
    float yaw;
    float pitch;
};
Heading HeadingOf(const engine::Vector3& d) {
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return {Degrees(std::atan2(d.x, d.z)), Degrees(std::atan2(-d.y, flat))};
}

class LevelVictoryTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        engine::Screen::SetSize(kWidth, kHeight);
        RegisterGameTypes();
        content = std::make_shared<engine::ContentLibrary>(kContent);
        engine::EngineContent::LoadLayers(*content, "layers.json");
        manager.SetContent(content);
        manager.SetBuildList(engine::EngineContent::LoadBuildList(*content, "build.json"));
        projectTemplate = content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*projectTemplate);
    }
    void TearDown() override { engine::PhysicsLayers::Reset(); }

    void Frames(int n) { world.StepFrames(n, kFrame); }
    engine::EventSystem& Events() { return world.GetModule<engine::EventSystem>(); }
    IGameController& Game() {
        return world.GetModule<engine::Composition>().ProjectContainer()->Resolve<IGameController>();
    }
    engine::DiContainer& Scene() { return *world.GetModule<engine::Composition>().SceneContainer(world.ActiveScene()); }
    engine::Camera& Camera() { return *Scene().Resolve<LevelsManager>().GetCamera(); }
    const RootConfig& Config() { return Scene().Resolve<RootConfig>(); }

    // How far the centre of the view is from `target`, in degrees of yaw and pitch.
    Heading AimError(const engine::Vector3& target) {
        engine::Transform& t = Camera().GetTransform();
        const Heading want = HeadingOf(target - t.Position());
        const Heading have = HeadingOf(t.Forward());
        return {engine::Angles::DeltaAngle(have.yaw, want.yaw), engine::Angles::DeltaAngle(have.pitch, want.pitch)};
    }

    // Drags pointer `id` (already down at `at`) until the view centre is within `tolerance`
    // degrees of `target`, `speed` degrees per screen width dragged. Returns the final error.
    float DragOnto(int id, engine::Vector2& at, const engine::Vector3& target, float speed, float tolerance) {
        Heading error = AimError(target);
        for (int step = 0; step < 60; ++step) {
            error = AimError(target);
            const float size = std::max(std::abs(error.yaw), std::abs(error.pitch));
            if (size < tolerance) break;
            // Dragging right turns right; dragging up looks up (pitch is positive looking down).
            const float w = static_cast<float>(kWidth);
            engine::Vector2 move{error.yaw / speed * w, -error.pitch / speed * w};
            at = at + move * 0.8f;
            Events().PointerMove(id, at);
            Frames(1);
        }
        return std::max(std::abs(error.yaw), std::abs(error.pitch));
    }

    std::vector<AgentView*> LiveEnemies() {
        std::vector<AgentView*> out;
        for (AgentView* agent : world.ActiveScene().FindAll<AgentView>(false)) {
            if (!agent->IsCivil() && !agent->isDead) out.push_back(agent);
        }
        return out;
    }

    // One shot at `enemy`'s head through the controls; true when the release fired.
    bool ShootAt(AgentView& enemy, const engine::Vector2& fireButton) {
        GunController* gun = GunController::Current();
        for (int i = 0; i < 600 && gun->State().Value() != EGunState::Idle; ++i) Frames(1);  // reloads, zooms out
        if (gun->State().Value() != EGunState::Idle) return false;

        // Coarse aim with the scope down: a drag on the look area, away from the fire button.
        engine::Vector2 look{kWidth * 0.3f, kHeight * 0.5f};
        Events().PointerDown(kLookPointer, look);
        Frames(1);
        look = look + engine::Vector2{12.0f, 0.0f};  // past the drag threshold: the drag begins
        Events().PointerMove(kLookPointer, look);
        Frames(1);
        DragOnto(kLookPointer, look, enemy.headCollider->GetTransform().Position(), Config().RotationSpeedNormal, 1.0f);
        Events().PointerUp(kLookPointer, look);
        Frames(1);

        // Scope up with the fire button; the finger holding it fine-aims, then lets go.
        engine::Vector2 finger = fireButton;
        Events().PointerDown(kFirePointer, finger);
        for (int i = 0; i < 120 && gun->State().Value() != EGunState::Zoomed; ++i) Frames(1);
        if (gun->State().Value() != EGunState::Zoomed) {
            Events().PointerUp(kFirePointer, finger);
            return false;
        }
        finger = finger + engine::Vector2{0.0f, 12.0f};
        Events().PointerMove(kFirePointer, finger);
        Frames(1);
        DragOnto(kFirePointer, finger, enemy.headCollider->GetTransform().Position(), Config().RotationSpeedZoomed, 0.08f);
        const int ammo = gun->Ammo();
        Events().PointerUp(kFirePointer, finger);
        Frames(1);
        return gun->Ammo() == ammo - 1;
    }

    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::ContentLibrary> content;
    std::shared_ptr<engine::Template> projectTemplate;
    engine::World world;
    engine::SceneManager& manager = world.GetModule<engine::SceneManager>();
};

TEST_P(LevelVictoryTest, IsWonByShootingEveryEnemyThroughTheControls) {
    const int level = GetParam();
    manager.LoadSceneNow(0);
    ASSERT_NE(SaveManager::Current(), nullptr);
    SaveManager::Current()->SetCurrentLevel(level);
    manager.LoadSceneNow("Game");
    Frames(60);  // the level chosen, the rifle loaded, the black patch faded

    engine::SceneObject* fire = world.ActiveScene().Find("Screens/Hud/FireButton");
    ASSERT_NE(fire, nullptr);
    const engine::PixelRect rect = fire->GetComponent<engine::Image>()->ScreenRect();
    const engine::Vector2 fireButton = (rect.min + rect.max) * 0.5f;

    const int enemies = static_cast<int>(LiveEnemies().size());
    ASSERT_GT(enemies, 0);
    ASSERT_EQ(Game().EnemyCount().Value(), enemies);
    int shots = 0;
    while (!LiveEnemies().empty() && shots < enemies * 4) {
        AgentView& target = *LiveEnemies().front();
        if (ShootAt(target, fireButton)) ++shots;
        Frames(20);  // the bullet flies to the hit point at 360 units per second
        ASSERT_FALSE(Game().IsPlayerKilled()) << "killed by return fire after " << shots << " shots";
        ASSERT_FALSE(Game().IsCivilKilled()) << "a civilian was hit";
    }
    EXPECT_TRUE(LiveEnemies().empty()) << LiveEnemies().size() << " of " << enemies << " enemies still alive after "
                                       << shots << " shots";
    EXPECT_EQ(Game().EnemyCount().Value(), 0);
    Frames(static_cast<int>(2.5f / kFrame));  // the victory comes two seconds after the last kill
    ASSERT_NE(UINavigation::Current(), nullptr);
    engine::SceneObject* victory = UINavigation::Current()->victoryWindowObj.Get();
    ASSERT_NE(victory, nullptr);
    EXPECT_TRUE(victory->ActiveInHierarchy()) << "the victory window opens";
    EXPECT_EQ(Game().LevelIndex(), level + 1) << "the next level comes next";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelVictoryTest, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level" + std::to_string(param.param + 1); });

}  // namespace
