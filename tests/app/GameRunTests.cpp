// The run as a browser drives it: started once, then one frame per call, paused while its page
// is hidden.
#include "app/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Keyboard.h"
#include "engine/core/World.h"
#include "game/ui/GamePause.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UIPause.h"
#include "game/ui/UISettingsWindow.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/storage/ScopedDataDirectory.h"

namespace {

namespace fs = std::filesystem;
// The content folder beside the tests folder, not the small one under `app/content`, because these
// tests need the real menu, pause and settings windows.
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

// Each test begins with a headless run already stepped until its level is in view, and ends by
// checking that the run stops with status 0.
class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        options.headless = true;
        options.contentDir = kContent;
        options.dataDir = data.Path();
        // `SetUp` may spend up to 600 of these frames waiting for the level, so a test's own
        // frames must fit in what remains.
        options.frames = 900;
        int status = -1;
        run = app::GameRun::Start(options, "longshot", {}, status);
        ASSERT_NE(run, nullptr) << "status " << status;
        // Loading takes a number of frames, so the wait is bounded: a run that ends early fails at
        // once, and a level that never appears fails on the next line.
        for (int i = 0; i < 600 && !run->LevelInView(); ++i) ASSERT_TRUE(run->Frame());
        ASSERT_TRUE(run->LevelInView()) << "the level never came into view";
    }
    // googletest calls this even when `SetUp` failed, so `run` may be null. The layers are reset
    // through a static call, after the run that used them is gone.
    void TearDown() override {
        if (run) {
            EXPECT_EQ(run->Stop(), 0);
        }
        run.reset();
        engine::PhysicsLayers::Reset();
    }
    // A failed `ASSERT_TRUE` here returns from this helper only; the calling test carries on.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(run->Frame());
    }
    float Scale() { return run->GetWorld().GetClock().TimeScale(); }
    double Time() { return run->GetWorld().GetClock().Time(); }
    // True while the whole audio system is paused, as on a hidden page; the pause window must
    // leave this false.
    bool SoundHeld() { return run->GetWorld().GetModule<engine::AudioSystem>().Paused(); }
    /// The pause window's hold: the playing sounds wait, the window's buttons are heard.
    bool SoundsWaiting() { return run->GetWorld().GetModule<engine::AudioSystem>().Held(); }

    // Declared before `run`, so it is destroyed after it and the data folder outlasts the run that
    // uses it.
    engine::ScopedDataDirectory data;
    app::Options options;
    std::unique_ptr<app::GameRun> run;
};

// The main menu has not been dismissed here, so showing the page is enough to set the clock going
// again. In `GameRunInPlayTest` the same return leaves the pause window holding the game.
TEST_F(GameRunTest, AHiddenPageHoldsTheGameAndItsSoundAndItsReturnRestoresTheScaleInForce) {
    Frames(10);
    ASSERT_EQ(Scale(), 1.0f);
    const double before = Time();
    run->SetHidden(true);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_TRUE(SoundHeld());
    Frames(30);
    EXPECT_EQ(Time(), before) << "no game time passes while hidden";

    run->SetHidden(true);  // told twice (the page and the window both say so): still one pause
    run->SetHidden(false);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(SoundHeld());
    Frames(30);
    EXPECT_GT(Time(), before);

    // A defeat stops the clock; hiding and showing the page must not start it again.
    run->GetWorld().GetClock().SetTimeScale(0.0f);
    // The scale in force is now 0, so that is what showing the page must bring back; a fixed
    // return to 1 would fail here.
    run->SetHidden(true);
    run->SetHidden(false);
    EXPECT_EQ(Scale(), 0.0f);
}

// What the platform says during play (a lost focus, a hidden page, the back key) opens the pause
// window; the game then waits for the player, whatever comes back.
class GameRunInPlayTest : public GameRunTest {
protected:
    // Adds the step from menu to play, and makes sure the pause window exists and is closed, so a
    // test that finds it open knows its own action opened it.
    void SetUp() override {
        GameRunTest::SetUp();
        ASSERT_NE(game::UIMainMenu::Current(), nullptr);
        game::UIMainMenu::Current()->HideOnStartPlay();  // play starts
        Frames(5);
        pause = game::UIPause::Current();
        ASSERT_NE(pause, nullptr);
        ASSERT_FALSE(pause->IsOpen());
    }
    // Press and release each get a frame of their own, so the game sees the key go up before a
    // second call presses it again.
    void PressEscape() {
        engine::Keyboard::Press(engine::Key::Escape);
        Frames(1);
        engine::Keyboard::Release(engine::Key::Escape);
        Frames(1);
    }
    // Not owned: taken from `UIPause::Current()` in `SetUp` and never deleted here.
    game::UIPause* pause = nullptr;
};

TEST_F(GameRunInPlayTest, ALostFocusOpensThePauseWindowAndTheFocusComingBackLeavesItForThePlayer) {
    run->SetFocused(false);
    EXPECT_TRUE(pause->IsOpen());
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_TRUE(SoundsWaiting());
    EXPECT_FALSE(SoundHeld()) << "the window's buttons are heard";
    run->SetFocused(true);
    Frames(10);
    EXPECT_TRUE(pause->IsOpen()) << "the player resumes, not the window";
    pause->Resume();
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(SoundsWaiting());
}

TEST_F(GameRunInPlayTest, AHiddenPageInPlayComesBackToThePauseWindow) {
    run->SetHidden(true);
    EXPECT_TRUE(pause->IsOpen());
    // Two things now stop the clock, the hidden page and the open window. Showing the page lifts
    // only the first, so the scale stays 0 until `Resume`.
    EXPECT_TRUE(game::GamePause::IsHeld(run->GetWorld(), game::EPauseReason::Hidden));
    run->SetHidden(false);
    EXPECT_FALSE(game::GamePause::IsHeld(run->GetWorld(), game::EPauseReason::Hidden));
    EXPECT_EQ(Scale(), 0.0f) << "still paused behind the window";
    EXPECT_FALSE(SoundHeld()) << "seen again: the window's buttons are heard";
    EXPECT_TRUE(SoundsWaiting()) << "the game's sounds wait for the resume";
    pause->Resume();
    EXPECT_EQ(Scale(), 1.0f);
}

// Three presses, three results: the first opens the pause window, the second closes only the
// settings window on top of it, and the third resumes the game.
TEST_F(GameRunInPlayTest, TheBackKeyPausesResumesAndClosesTheSettingsWindowFirst) {
    PressEscape();
    ASSERT_TRUE(pause->IsOpen());
    EXPECT_EQ(Scale(), 0.0f);
    ASSERT_NE(game::UISettingsWindow::Current(), nullptr);
    game::UISettingsWindow::Current()->Open();
    PressEscape();
    EXPECT_FALSE(game::UISettingsWindow::Current()->IsOpen());
    EXPECT_TRUE(pause->IsOpen()) << "back to the pause window";
    PressEscape();
    EXPECT_FALSE(pause->IsOpen());
    EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(GameRunTest, FramesStopAtTheirBoundAndTheInterfaceCanBeFoundOnScreen) {
    const std::optional<engine::Vector2> fire = run->ScreenPointOf("Screens/Hud/FireButton");
    ASSERT_TRUE(fire.has_value());
    EXPECT_GT(fire->x, 0.0f);
    EXPECT_LT(fire->x, 1280.0f);
    EXPECT_GT(fire->y, 0.0f);
    EXPECT_LT(fire->y, 720.0f);
    EXPECT_FALSE(run->ScreenPointOf("Screens/NoSuchThing").has_value());

    // Waiting for the level already used some of the 900 frames, and how many depends on loading,
    // so only a count above zero is checked.
    int frames = 0;
    while (run->Frame()) ++frames;
    EXPECT_GT(frames, 0);
    EXPECT_FALSE(run->Frame()) << "a finished run runs no more frames";
}

}  // namespace
