// The screens that warn the player: the red glow of low health, and the panel that asks an
// upright phone to turn (holding play still behind it).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UILowHealthVignette.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/GamePause.h"
#include "game/ui/UIRotateDevice.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class UIWarningsTest : public ::testing::Test {
protected:
    UIWarningsTest() {
        engine::Screen::SetSize(1920, 1080);
        hud = &scene.CreateObject("Hud").AddComponent<game::UIGamePlay>();
        engine::SceneObject& glowRoot = scene.CreateObject("LowHealth");
        vignette = &glowRoot.AddComponent<game::UILowHealthVignette>();
        glow = &glowRoot.CreateChild("Glow").AddComponent<engine::Image>();
        vignette->vignette = glow;
        engine::SceneObject& rotateRoot = scene.CreateObject("RotateDevice");
        rotate = &rotateRoot.AddComponent<game::UIRotateDevice>();
        panel = &rotateRoot.CreateChild("Panel");
        rotate->panel = panel;
        menu = &scene.CreateObject("MainMenu").AddComponent<game::UIMainMenu>();
        world.AwakeScene(scene);
        world.StepFrames(1, kFrame);
    }
    ~UIWarningsTest() override { engine::Screen::SetSize(1280, 720); }

    /// The glow's lowest and highest alpha over `seconds`.
    std::pair<float, float> GlowRange(float seconds) {
        float low = 1.0f;
        float high = 0.0f;
        for (float t = 0.0f; t < seconds; t += kFrame) {
            world.StepFrames(1, kFrame);
            low = std::min(low, vignette->AlphaNow());
            high = std::max(high, vignette->AlphaNow());
        }
        return {low, high};
    }

    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    game::UIGamePlay* hud = nullptr;
    game::UILowHealthVignette* vignette = nullptr;
    engine::Image* glow = nullptr;
    game::UIRotateDevice* rotate = nullptr;
    engine::SceneObject* panel = nullptr;
    game::UIMainMenu* menu = nullptr;
};

TEST_F(UIWarningsTest, TheGlowPulsesBelowAQuarterOfHealthAndDeepensAsHealthFalls) {
    EXPECT_FALSE(glow->Owner().ActiveSelf()) << "hidden at full health";
    hud->UpdatePlayerHp(25, engine::Vector3(0.0f));
    world.StepFrames(10, kFrame);
    EXPECT_FALSE(glow->Owner().ActiveSelf()) << "hidden at 25";

    hud->UpdatePlayerHp(20, engine::Vector3(0.0f));
    const auto [low20, high20] = GlowRange(1.5f);
    EXPECT_TRUE(glow->Owner().ActiveSelf());
    EXPECT_GT(high20 - low20, 0.3f) << "it pulses";
    hud->UpdatePlayerHp(-5, engine::Vector3(0.0f));  // two bullets in the frame of the fall
    const auto [low0, high0] = GlowRange(1.5f);
    EXPECT_GT(low0, low20) << "deeper with less health";
    EXPECT_LE(high0, 1.0f);

    hud->UpdatePlayerHp(100, engine::Vector3(0.0f));
    world.StepFrames(1, kFrame);
    EXPECT_FALSE(glow->Owner().ActiveSelf());
}

TEST_F(UIWarningsTest, AnUprightScreenIsAskedToTurnAndPlayStandsStillBehindThePanel) {
    EXPECT_FALSE(panel->ActiveSelf()) << "landscape: nothing asked";

    // Before play starts (the main menu showing) the panel shows but time runs on.
    engine::Screen::SetSize(1080, 2340);
    world.StepFrames(1, kFrame);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(world.GetClock().TimeScale(), 1.0f);
    engine::Screen::SetSize(1920, 1080);
    world.StepFrames(1, kFrame);
    EXPECT_FALSE(panel->ActiveSelf());

    // In play, turning the phone upright holds time; turning it back gives it back.
    menu->Owner().SetActive(false);
    world.GetClock().SetTimeScale(0.5f);
    engine::Screen::SetSize(1080, 2340);
    world.StepFrames(1, kFrame);
    EXPECT_TRUE(rotate->IsShown());
    EXPECT_EQ(world.GetClock().TimeScale(), 0.0f);
    engine::Screen::SetSize(2340, 1080);
    world.StepFrames(1, kFrame);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(world.GetClock().TimeScale(), 0.5f) << "the scale it had";

    // Paused meanwhile (the window lost its focus while upright): turned back, the game waits
    // for the player's resume, and the resume gives back the scale from before both.
    engine::Screen::SetSize(1080, 2340);
    world.StepFrames(1, kFrame);
    game::GamePause::Of(world).Hold(game::EPauseReason::Player);
    EXPECT_TRUE(world.GetModule<engine::AudioSystem>().Held()) << "sound held behind the panel";
    engine::Screen::SetSize(2340, 1080);
    world.StepFrames(1, kFrame);
    EXPECT_EQ(world.GetClock().TimeScale(), 0.0f) << "still paused";
    game::GamePause::Of(world).Release(game::EPauseReason::Player);
    EXPECT_EQ(world.GetClock().TimeScale(), 0.5f);
    EXPECT_FALSE(world.GetModule<engine::AudioSystem>().Held());
}

}  // namespace
