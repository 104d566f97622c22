// Escape: closes the arsenal or the level list, ends the game from the main menu or the loading screen, and
// does nothing during play.
#include <gtest/gtest.h>

#include "app/BackKey.h"
#include "engine/core/Application.h"
#include "engine/core/Keyboard.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/progression/WeaponInfoCollector.h"
#include "game/ui/UILevelSelect.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UIQuitConfirm.h"

namespace {

using app::BackKey;

// Builds small scenes in a world of its own and sends Escape through the engine's keyboard, then
// checks both the outcome BackKey reports and whether the application was asked to quit.
class BackKeyTest : public ::testing::Test {
protected:
    BackKeyTest() {
        // The keyboard and the quit request are static state shared by the tests of one process.
        // They are reset before and after each test, so a held key or an earlier quit cannot
        // decide another test's result.
        engine::Keyboard::Reset();
        engine::Application::ResetQuit();
    }
    ~BackKeyTest() override {
        engine::Keyboard::Reset();
        engine::Application::ResetQuit();
    }

    /// A game scene (build index 1) with the main menu and a closed arsenal window.
    void BuildGameScene() {
        engine::Scene& scene = world.CreateScene("Game", 1);
        world.AwakeScene(scene);
        menu = &scene.CreateObject("Main Menu").AddComponent<game::UIMainMenu>();
        engine::SceneObject& arsenalRoot = scene.CreateObject("Arsenal");
        arsenal = &arsenalRoot.AddComponent<game::WeaponInfoCollector>();
        window = &arsenalRoot.CreateChild("Window");
        arsenal->arsenalMenu = engine::Ref<engine::SceneObject>(window);
        arsenal->closeButton = engine::Ref<engine::Button>(&window->CreateChild("Close").AddComponent<engine::Button>());
        // Only the child window is inactive. The root stays active, so the collector on it still
        // gets its first frame below.
        window->SetActive(false);
        world.Step(0.02f);  // first frames: the close button gets its listener
    }
    BackKey::Outcome PressEscape() {
        engine::Keyboard::Press(engine::Key::Escape);
        world.Step(0.02f);
        engine::Keyboard::Release(engine::Key::Escape);
        // The key is already up here, but no further step has run, so the press made before the
        // last step must still count.
        return BackKey::Handle(world);
    }

    // The world owns the scene objects; the pointers below only borrow them and stay null in a
    // test that does not call BuildGameScene.
    engine::World world;
    game::UIMainMenu* menu = nullptr;
    game::WeaponInfoCollector* arsenal = nullptr;
    engine::SceneObject* window = nullptr;
};

TEST_F(BackKeyTest, OnTheMainMenuItEndsTheGame) {
    BuildGameScene();
    // The same scene without a press gives no outcome, so the Quit below comes from the key and
    // not from the menu being up.
    EXPECT_EQ(BackKey::Handle(world), BackKey::Outcome::None) << "not pressed";
    EXPECT_EQ(PressEscape(), BackKey::Outcome::Quit);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(BackKeyTest, WithTheQuestionInTheSceneTheMainMenuAsksBeforeTheGameEnds) {
    BuildGameScene();
    engine::Scene& scene = world.ActiveScene();
    engine::SceneObject& root = scene.CreateObject("Quit Confirm");
    auto& confirm = root.AddComponent<game::UIQuitConfirm>();
    engine::SceneObject& question = root.CreateChild("Window");
    confirm.window = engine::Ref<engine::SceneObject>(&question);
    auto& stay = question.CreateChild("Stay").AddComponent<engine::Button>();
    auto& quit = question.CreateChild("Quit").AddComponent<engine::Button>();
    confirm.stayButton = engine::Ref<engine::Button>(&stay);
    confirm.quitButton = engine::Ref<engine::Button>(&quit);
    // The buttons are connected before this step, so the component's first frame already finds
    // them.
    world.Step(0.02f);
    ASSERT_FALSE(confirm.IsShown());

    EXPECT_EQ(PressEscape(), BackKey::Outcome::AskedToQuit);
    EXPECT_TRUE(confirm.IsShown());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    stay.Click();  // "PLAY ON"
    EXPECT_FALSE(confirm.IsShown());
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    // After "PLAY ON" the next press asks again instead of quitting: the dismissed question is not
    // remembered as a first press.
    EXPECT_EQ(PressEscape(), BackKey::Outcome::AskedToQuit);
    EXPECT_EQ(PressEscape(), BackKey::Outcome::Quit) << "pressed again while it asks";
    EXPECT_TRUE(engine::Application::IsQuitRequested());

    // The second press has already requested a quit. Without this reset the last check would pass
    // even if the button did nothing.
    engine::Application::ResetQuit();
    quit.Click();  // "QUIT"
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(BackKeyTest, WithTheArsenalOpenItClosesTheWindowOnly) {
    BuildGameScene();
    window->SetActive(true);
    EXPECT_EQ(PressEscape(), BackKey::Outcome::ClosedWindow);
    EXPECT_FALSE(window->ActiveSelf());
    EXPECT_TRUE(menu->Owner().ActiveSelf()) << "back on the main menu";
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    // With the window closed, the same key now reaches the main menu, so one press closes one
    // layer.
    EXPECT_EQ(PressEscape(), BackKey::Outcome::Quit) << "a second press leaves from the menu";
}

TEST_F(BackKeyTest, WithTheLevelListOpenItClosesTheListOnly) {
    BuildGameScene();
    engine::SceneObject& root = world.ActiveScene().CreateObject("Levels");
    auto& levels = root.AddComponent<game::UILevelSelect>();
    levels.window = engine::Ref<engine::SceneObject>(&root.CreateChild("Window"));
    world.Step(0.02f);  // its first frame closes it
    // Shown only after the step, because the first frame would close it again.
    levels.Show();
    ASSERT_TRUE(levels.IsShown());
    EXPECT_EQ(PressEscape(), BackKey::Outcome::ClosedWindow);
    EXPECT_FALSE(levels.IsShown());
    EXPECT_TRUE(menu->Owner().ActiveSelf()) << "back on the main menu";
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(BackKeyTest, DuringPlayItDoesNothing) {
    BuildGameScene();
    // Neither the menu, the arsenal nor a list is showing now, which is the state the test takes
    // for play.
    menu->HideOnStartPlay();
    world.Step(0.02f);
    EXPECT_EQ(PressEscape(), BackKey::Outcome::None);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(BackKeyTest, OnTheLoadingScreenItEndsTheGame) {
    // Build index 0 and no menu in the scene: Quit here cannot come from the main menu's case.
    engine::Scene& loading = world.CreateScene("Loading", 0);
    world.AwakeScene(loading);
    EXPECT_EQ(PressEscape(), BackKey::Outcome::Quit);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

}  // namespace
