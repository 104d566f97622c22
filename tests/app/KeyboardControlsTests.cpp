// The keyboard's hold on the fire button in levels whose content marks none.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "app/KeyboardControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyPointer.h"
#include "game/gun/GunController.h"

namespace {

// Gives a gun an aim button and checks that KeyboardControls::Ensure marks that button with a
// KeyPointer for Space. Ensure returns true when it adds a marker and false when one is already
// there, so it can be called repeatedly.
TEST(KeyboardControlsTest, SpaceHoldsTheGunsFireButtonUnlessContentMarkedItsOwn) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Game", 1);
    engine::SceneObject& button = scene.CreateObject("FireButton");
    auto& image = button.AddComponent<engine::Image>();
    auto& gun = scene.CreateObject("Gun").AddComponent<game::GunController>();
    gun._aimButton = engine::Ref<engine::Image>(&image);
    // Awaking comes after the button is linked; from here the gun is the current one.
    world.AwakeScene(scene);
    ASSERT_EQ(game::GunController::Current(), &gun);

    EXPECT_TRUE(app::KeyboardControls::Ensure(world));
    auto* marker = button.GetComponent<engine::KeyPointer>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->key, engine::Key::Space);
    EXPECT_FALSE(marker->look);
    EXPECT_FALSE(app::KeyboardControls::Ensure(world)) << "already marked: nothing more";
    // The return value alone would not reveal a second marker.
    EXPECT_EQ(button.GetComponentsInChildren<engine::KeyPointer>(true).size(), 1u);
}

}  // namespace
