// The pause window on the shipped screens: it stops the game and its sound, takes every press
// while it shows, and gives back the game as it was; its restart plays the level again; the
// level time reported to analytics leaves the pause out.
#include "game/ui/UIPause.h"

#include <gtest/gtest.h>

#include "ScreensContentFixture.h"
#include "engine/core/Transform.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/render/Camera.h"
#include "game/gun/GunController.h"
#include "game/ui/GamePause.h"

namespace screenstest {
namespace {

// Every test starts with play already running, as SetUp taps the main menu away. The pause pointer
// belongs to the scene loaded there, so a test that loads again has to ask UIPause::Current()
// anew.
class UIPauseTest : public ScreensContentTest {
protected:
    void SetUp() override {
        Launch();
        Tap("Screens/Hud/LookArea");  // play starts
        ASSERT_FALSE(Shown("Screens/MainMenu"));
        pause = game::UIPause::Current();
        ASSERT_NE(pause, nullptr);
    }
    game::EGunState GunState() { return game::GunController::Current()->State().Value(); }
    // The centre of the object's rectangle in screen pixels, the coordinates the pointer events
    // take.
    engine::Vector2 Middle(const std::string& path) {
        const engine::PixelRect r = engine::UiRect::ScreenRectOf(Get(path));
        return (r.min + r.max) * 0.5f;
    }
    engine::EventSystem& Events() { return World().GetModule<engine::EventSystem>(); }
    // Looking around turns the camera's parent, so the view is read there and not from the camera.
    engine::Quaternion Pivot() { return SceneContainer().Resolve<engine::Camera>().GetTransform().Parent()->Rotation(); }
    // The last level_finish wins, and -1 means that none was sent, which no real time can be
    // mistaken for.
    int LastTime() const {
        int time = -1;
        for (const auto& event : analytics->Events()) {
            if (event.name == "level_finish") time = event.params.Find("time")->AsInteger();
        }
        return time;
    }

    game::UIPause* pause = nullptr;
};

TEST_F(UIPauseTest, ThePauseButtonStopsTheGameTheWindowTakesEveryPressAndResumeGivesItBack) {
    EXPECT_TRUE(Shown("Screens/Hud/Info/PauseButton"));
    const double before = World().GetClock().Time();
    Tap("Screens/Hud/Info/PauseButton");
    ASSERT_TRUE(pause->IsOpen());
    EXPECT_TRUE(Shown("Screens/Pause/Window"));
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_TRUE(World().GetModule<engine::AudioSystem>().Held());
    // Game time is read once the pause holds; less than 0.1 s may have passed around the tap, and
    // from here on not a tick.
    const double paused = World().GetClock().Time();
    EXPECT_LT(paused - before, 0.1);

    // Under the window neither the fire button nor a drag on the look area reaches the game.
    const engine::Quaternion view = Pivot();
    Tap("Screens/Hud/FireButton");
    const engine::Vector2 from = Middle("Screens/Hud/LookArea");
    // The drag covers 400 pixels in ten moves with a frame after each, so a look area that still
    // listened would have had many chances to turn the view.
    Events().PointerDown(3, from);
    for (int i = 1; i <= 10; ++i) {
        Events().PointerMove(3, from + engine::Vector2{40.0f * static_cast<float>(i), 20.0f});
        Frames(1);
    }
    Events().PointerUp(3, from + engine::Vector2{400.0f, 20.0f});
    Frames(60);
    EXPECT_EQ(GunState(), game::EGunState::Idle) << "the scope never came up";
    EXPECT_EQ(Pivot(), view) << "the view never turned";
    // Compared exactly, without a tolerance: a stopped clock adds nothing at all over these
    // seventy-odd frames.
    EXPECT_EQ(World().GetClock().Time(), paused) << "no game time passed";

    Tap("Screens/Pause/Window/Panel/ResumeButton");
    EXPECT_FALSE(pause->IsOpen());
    EXPECT_FALSE(Shown("Screens/Pause/Window"));
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(World().GetModule<engine::AudioSystem>().Held());
    Frames(10);
    EXPECT_GT(World().GetClock().Time(), paused);
    // The press is still held while the state is read, and goes up only after the check.
    Events().PointerDown(8, Middle("Screens/Hud/FireButton"));
    Frames(2);
    EXPECT_EQ(GunState(), game::EGunState::ZoomingIn) << "the game takes presses again";
    Events().PointerUp(8, Middle("Screens/Hud/FireButton"));
}

TEST_F(UIPauseTest, AThumbOnTheFireButtonAsThePauseOpensFiresNothingWhenLifted) {
    int shots = 0;
    // The handler counts through a reference, so the counter is declared before the bag and
    // outlives it.
    engine::SubscriptionBag bag;
    bag.Add(game::GunController::Current()->OnShot.Subscribe([&shots] { ++shots; }));
    const engine::Vector2 fire = Middle("Screens/Hud/FireButton");
    Events().PointerDown(5, fire);
    // A second of holding brings the scope fully up, the state in which lifting the thumb would
    // otherwise shoot.
    Seconds(1.0f);
    ASSERT_EQ(GunState(), game::EGunState::Zoomed);
    ASSERT_TRUE(pause->Open());  // the window lost its focus, say
    Events().PointerUp(5, fire);
    Frames(5);
    EXPECT_EQ(shots, 0);
    pause->Resume();
    // A shot merely put off by the pause would come out in this second of play.
    Seconds(1.0f);
    EXPECT_EQ(shots, 0) << "nor once play goes on";
}

// Defeat and pause both stop the clock. Resuming may take back only the pause's own stop, so the
// time scale stays 0 while IsPaused already says false.
TEST_F(UIPauseTest, ResumingOverTheDefeatWindowLeavesItsClockStopped) {
    auto& player = SceneContainer().Resolve<game::PlayerController>();
    player.TakeDamage(200, {0.0f, 1.0f, 20.0f});
    Frames(1);
    ASSERT_TRUE(Shown("Screens/Defeat"));
    ASSERT_EQ(TimeScale(), 0.0f);
    ASSERT_TRUE(pause->Open());
    pause->Resume();
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_FALSE(game::GamePause::IsPaused(World()));
}

TEST_F(UIPauseTest, WhereTheGameCannotEndItselfTheWindowClosesUpOverQuit) {
    ASSERT_TRUE(pause->Open());
    const std::string panel = "Screens/Pause/Window/Panel";
    // Everything is measured before the quit button goes, as the layout moves afterwards. Screen y
    // grows upwards, so min.y is a bottom edge.
    const engine::PixelRect full = engine::UiRect::ScreenRectOf(Get(panel));
    const engine::PixelRect settings = engine::UiRect::ScreenRectOf(Get(panel + "/SettingsButton"));
    const engine::PixelRect quit = engine::UiRect::ScreenRectOf(Get(panel + "/QuitButton"));
    pause->OfferQuit(false);
    EXPECT_FALSE(Shown(panel + "/QuitButton"));
    const engine::PixelRect shut = engine::UiRect::ScreenRectOf(Get(panel));
    const engine::PixelRect settingsAfter = engine::UiRect::ScreenRectOf(Get(panel + "/SettingsButton"));
    // The distance between the bottoms of two neighbouring buttons is one row. If they lie 120
    // pixels apart, the panel has to lose 120 pixels of height.
    EXPECT_NEAR((full.max.y - full.min.y) - (shut.max.y - shut.min.y), settings.min.y - quit.min.y, 0.5f)
        << "shorter by one row";
    // Settings is now the last button, so its distance to the panel's bottom must equal the one
    // quit had before.
    EXPECT_NEAR(shut.min.y - settingsAfter.min.y, full.min.y - quit.min.y, 0.5f) << "the same margin below the last button";
    pause->OfferQuit(true);
    EXPECT_TRUE(Shown(panel + "/QuitButton"));
    EXPECT_NEAR(engine::UiRect::ScreenRectOf(Get(panel)).min.y, full.min.y, 0.5f);
}

TEST_F(UIPauseTest, TheWindowOpensOnlyOncePlayHasStarted) {
    // SetUp has already started play, so the game is launched once more to stand at the main menu,
    // and the window is looked up again.
    Launch();
    game::UIPause* fresh = game::UIPause::Current();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Shown("Screens/MainMenu"));
    EXPECT_FALSE(Shown("Screens/Hud/Info/PauseButton")) << "the button shows with the play information";
    // A refused Open() returns false and leaves both the window and the time scale as they were.
    EXPECT_FALSE(fresh->Open());
    EXPECT_FALSE(Shown("Screens/Pause/Window"));
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(UIPauseTest, RestartLevelPlaysTheSameLevelAgainAtFullSpeed) {
    KillTheEnemies();  // the last enemy down: a victory would come in 2 s
    // Five frames leave the victory pending, so the pause and the restart both fall within its 2 s
    // wait.
    Frames(5);
    Tap("Screens/Hud/Info/PauseButton");
    ASSERT_TRUE(pause->IsOpen());
    engine::Ref<game::UINavigation> before = game::UINavigation::Current();
    Tap("Screens/Pause/Window/Panel/RestartButton");
    AwaitReload(before);
    EXPECT_EQ(Project().Resolve<game::IGameController>().LevelIndex(), 0) << "the same level";
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 1");
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(game::GamePause::IsPaused(World()));
    // Asked of Current(), because the fixture's pointer is to the window of the level that was
    // replaced.
    EXPECT_FALSE(game::UIPause::Current()->IsOpen());
    // Longer than the 2 s a victory takes, so one carried over from the old level would have shown
    // by now.
    Seconds(3.0f);
    EXPECT_FALSE(Shown("Screens/Victory")) << "the victory pending as it was paused went with the old level";
    EXPECT_EQ(Count("level_finish"), 0) << "a restart is neither a win nor a loss";
}

TEST_F(UIPauseTest, TheLevelTimeReportedLeavesThePauseOut) {
    Seconds(3.0f);
    Tap("Screens/Hud/Info/PauseButton");
    Seconds(30.0f);
    // The settings open over the pause and the clock stays stopped under both, so these 10 s must
    // be left out like the 30 s before them.
    Tap("Screens/Pause/Window/Panel/SettingsButton");
    EXPECT_TRUE(Shown("Screens/Settings/Window"));
    Seconds(10.0f);
    Tap("Screens/Settings/Window/Panel/CloseButton");
    EXPECT_TRUE(Shown("Screens/Pause/Window")) << "back to the pause window";
    Tap("Screens/Pause/Window/Panel/ResumeButton");
    KillTheEnemies();
    Seconds(2.1f);
    ASSERT_TRUE(Shown("Screens/Victory"));
    // Had the pause counted, the 3 + 2 s of play would have been reported as 45.
    EXPECT_EQ(LastTime(), 5) << "3 s and the victory's 2 s of play, not the 40 s paused";
}

}  // namespace
}  // namespace screenstest
