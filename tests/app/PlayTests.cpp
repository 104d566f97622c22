// The shipped game played in-process through the desktop's input mapping: the keyboard
// raises the scope and fires, the mouse drags the view, as a player at a desk would.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameApp.h"
#include "app/KeyboardControls.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/gun/GunController.h"
#include "game/scenes/ReloadSceneManager.h"
#include "game/ui/UIMainMenu.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";
constexpr float kFrame = 1.0f / 60.0f;

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        engine::Keyboard::Reset();
        content = app::GameApp::Start(world, kContent);
        // Into the level: the loading screen hands over, the first frames choose the level.
        for (int i = 0; i < 120 && game::GunController::Current() == nullptr; ++i) Frame();
        ASSERT_NE(game::GunController::Current(), nullptr) << "the game scene never started";
        Frames(40);
        app::KeyboardControls::Ensure(world);
    }
    void TearDown() override {
        engine::Keyboard::Reset();
        engine::PhysicsLayers::Reset();
    }
    void Frame() {
        scenes.WaitUntilPrepared();
        mapper.Update(kFrame);
        world.Step(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    game::GunController& Gun() { return *game::GunController::Current(); }

    engine::ScopedDataDirectory data;
    app::GameContent content;
    engine::World world;
    engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
    engine::InputMapper mapper{world};
};

TEST_F(PlayTest, SpaceRaisesTheScopeAndItsReleaseFires) {
    const int ammo = Gun().Ammo();
    ASSERT_GT(ammo, 0);
    ASSERT_EQ(Gun().State().Value(), game::EGunState::Idle);
    game::UIMainMenu* menu = game::UIMainMenu::Current();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsActiveAndEnabled()) << "the level starts under the main menu";

    mapper.KeyDown(engine::Key::Space);
    Frames(60);  // a second: the zoom is a quarter of that
    EXPECT_EQ(Gun().State().Value(), game::EGunState::Zoomed);
    EXPECT_FALSE(menu->IsActiveAndEnabled()) << "the first press dismissed the menu";

    mapper.KeyUp(engine::Key::Space);
    Frames(2);
    EXPECT_EQ(Gun().Ammo(), ammo - 1) << "the release fired one round";
}

TEST_F(PlayTest, AMouseDragToTheRightTurnsTheViewRight) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const float yawBefore = camera->GetTransform().EulerAngles().y;
    // A drag across the middle of the screen, off the buttons, a tenth of its width.
    mapper.MouseDown({640.0f, 360.0f});
    for (int i = 1; i <= 8; ++i) {
        mapper.MouseMove({640.0f + 16.0f * static_cast<float>(i), 360.0f});
        Frame();
    }
    mapper.MouseUp({768.0f, 360.0f});
    Frame();
    const float turned = engine::Angles::DeltaAngle(yawBefore, camera->GetTransform().EulerAngles().y);
    EXPECT_GT(turned, 1.0f) << "the view turned right";
    EXPECT_EQ(Gun().State().Value(), game::EGunState::Idle) << "looking does not raise the scope";
}

}  // namespace
