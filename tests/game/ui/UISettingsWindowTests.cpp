// The settings window on the shipped screens: opened from the main menu and from the pause
// window, every setting stored as it is changed, applied at once and again in the next run.
#include "game/ui/UISettingsWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "ScreensContentFixture.h"
#include "engine/core/Transform.h"
#include "engine/math/Angles.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderModule.h"
#include "game/gun/GunController.h"
#include "game/ui/GameSettings.h"
#include "game/ui/UIHandedLayout.h"
#include "game/ui/UIPause.h"
#include "game/ui/UISettingsChoice.h"

namespace screenstest {
namespace {

using game::ESetting;
using game::GameSettings;

// Ends in a slash, so a row and its control can be appended directly. It is a plain C string,
// hence the std::string around it wherever a literal is added.
constexpr const char* kPanel = "Screens/Settings/Window/Panel/";

// Draws nothing and keeps the last render scale it was given, so a test can see what the settings
// asked for. It starts at a fixed 1.0, which no test takes for a chosen value.
class ScaleRecordingRenderer final : public engine::IRenderer {
public:
    void Render(engine::Camera&, engine::RenderTarget*) override {}
    void SetRenderScale(engine::RenderScale scale) override { _scale = scale; }
    engine::RenderScale GetRenderScale() const override { return _scale; }

private:
    engine::RenderScale _scale = engine::RenderScale::Fixed(1.0f);
};

class UISettingsWindowTest : public ScreensContentTest {
protected:
    // Takes the recording renderer out of the world again; the module is looked up with
    // FindModule, so a world without one is passed over.
    void TearDown() override {
        if (engine::RenderModule* render = World().FindModule<engine::RenderModule>()) render->SetRenderer(nullptr);
    }
    // Each tap is a full press on the control, so a count of 3 on "Plus" moves a slider by three
    // steps.
    void Press(const std::string& row, const std::string& control, int times = 1) {
        for (int i = 0; i < times; ++i) Tap(kPanel + row + "/" + control);
    }
    bool SwitchShowsOn(const std::string& row) { return Shown(kPanel + row + "/Switch/OnLook"); }
    engine::PixelRect Rect(const std::string& path) { return engine::UiRect::ScreenRectOf(Get(path)); }
    // Angles of the camera's parent in degrees: x is the pitch, y the yaw.
    engine::Vector3 PivotEuler() { return SceneContainer().Resolve<engine::Camera>().GetTransform().Parent()->EulerAngles(); }

    /// Drags a pointer from the middle of `path` by (dx, dy) pixels in ten moves; returns how far
    /// the view turned (pitch, yaw) in degrees.
    engine::Vector2 Drag(const std::string& path, float dx, float dy) {
        const engine::PixelRect r = Rect(path);
        const engine::Vector2 from = (r.min + r.max) * 0.5f;
        const engine::Vector3 before = PivotEuler();
        auto& events = World().GetModule<engine::EventSystem>();
        events.PointerDown(7, from);
        for (int i = 1; i <= 10; ++i) {
            // Positions are worked out from the start and not added up, so the tenth move lands
            // exactly on the end. A drag of 90 pixels goes 9 at a time, a frame for each.
            events.PointerMove(7, from + engine::Vector2{dx, dy} * (static_cast<float>(i) / 10.0f));
            Frames(1);
        }
        // Lifted where the last move ended, so the release adds no turn. On the fire button it
        // also fires the shot.
        events.PointerUp(7, from + engine::Vector2{dx, dy});
        Frames(1);
        const engine::Vector3 after = PivotEuler();
        // The shortest signed turn: from 359 to 1 degree counts as 2 and not as -358.
        return {engine::Angles::DeltaAngle(before.x, after.x), engine::Angles::DeltaAngle(before.y, after.y)};
    }
};

TEST_F(UISettingsWindowTest, EverySettingIsStoredAppliedAtOnceAndComesBackInTheNextRun) {
    Launch();
    auto renderer = std::make_shared<ScaleRecordingRenderer>();
    // The renderer is set on the world's module, so it has to be handed over again after the
    // second Launch() below.
    World().GetModule<engine::RenderModule>().SetRenderer(renderer);
    // The authored positions, kept to check both the mirrored layout and the way back. The screen
    // is 1920 pixels wide, so 960 is its middle.
    const float fireLeft = Rect("Screens/Hud/FireButton").min.x;
    const float arsenalLeft = Rect("Screens/MainMenu/Content/ArsenalButton").min.x;
    ASSERT_GT(fireLeft, 960.0f) << "right-handed: the fire button on the right";

    Tap("Screens/MainMenu/Content/SettingsButton");
    ASSERT_TRUE(Shown("Screens/Settings/Window"));
    EXPECT_EQ(Label(std::string(kPanel) + "LookSensitivity/Value"), "1.0x");
    EXPECT_EQ(Label(std::string(kPanel) + "RenderQuality/Value"), "AUTO");
    EXPECT_FALSE(SwitchShowsOn("InvertLook"));
    EXPECT_FALSE(SwitchShowsOn("LeftHanded"));
    EXPECT_TRUE(SwitchShowsOn("Sound"));

    // Three steps of 0.1 up from 1.0 make 1.3, and two down make 0.8. Two presses up from AUTO
    // reach 60%.
    Press("LookSensitivity", "Plus", 3);
    Press("AimSensitivity", "Minus", 2);
    Press("InvertLook", "Switch");
    Press("LeftHanded", "Switch");
    Press("RenderQuality", "Plus", 2);
    Press("Sound", "Switch");
    Press("Vibration", "Switch");

    EXPECT_EQ(Label(std::string(kPanel) + "LookSensitivity/Value"), "1.3x");
    EXPECT_EQ(Label(std::string(kPanel) + "AimSensitivity/Value"), "0.8x");
    EXPECT_EQ(Label(std::string(kPanel) + "RenderQuality/Value"), "60%");
    EXPECT_TRUE(SwitchShowsOn("InvertLook"));
    EXPECT_TRUE(SwitchShowsOn("LeftHanded"));
    EXPECT_FALSE(SwitchShowsOn("Sound"));
    // Applied at once.
    EXPECT_TRUE(Muted());
    EXPECT_FALSE(engine::Haptics::Enabled());
    EXPECT_EQ(renderer->GetRenderScale(), engine::RenderScale::Fixed(0.6f));
    EXPECT_LT(Rect("Screens/Hud/FireButton").max.x, 960.0f) << "left-handed: the fire button on the left";
    EXPECT_GT(Rect("Screens/MainMenu/Content/ArsenalButton").min.x, 960.0f);
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OffLook")) << "the main menu's switch follows";
    // Stored.
    engine::KeyValueStore& store = engine::KeyValueStore::Default();
    // Compared with a tolerance, as tenths such as 1.3 have no exact float.
    EXPECT_NEAR(store.GetFloat("lookSensitivity"), 1.3f, 1e-5f);
    EXPECT_NEAR(store.GetFloat("aimSensitivity"), 0.8f, 1e-5f);
    EXPECT_EQ(store.GetInt("invertLook"), 1);
    EXPECT_EQ(store.GetInt("leftHanded"), 1);
    // The quality is stored as text, the scale with two decimals, unlike the sensitivities and the
    // switches.
    EXPECT_EQ(store.GetString("renderQuality"), "0.60");
    EXPECT_EQ(store.GetInt("soundOn", -1), 0);

    Tap(std::string(kPanel) + "CloseButton");
    EXPECT_FALSE(Shown("Screens/Settings/Window"));
    EXPECT_TRUE(Shown("Screens/MainMenu"));

    Launch();
    World().GetModule<engine::RenderModule>().SetRenderer(renderer);
    EXPECT_LT(Rect("Screens/Hud/FireButton").max.x, 960.0f) << "still left-handed";
    // Mirroring turns a left edge into a right edge: a button that began 100 pixels from the left
    // now ends at 1920 - 100 = 1820.
    EXPECT_NEAR(Rect("Screens/MainMenu/Content/ArsenalButton").max.x, 1920.0f - arsenalLeft, 0.5f) << "mirrored";
    EXPECT_TRUE(Muted());
    EXPECT_FALSE(engine::Haptics::Enabled());
    Tap("Screens/MainMenu/Content/SettingsButton");
    EXPECT_EQ(Label(std::string(kPanel) + "LookSensitivity/Value"), "1.3x");
    EXPECT_EQ(Label(std::string(kPanel) + "AimSensitivity/Value"), "0.8x");
    EXPECT_EQ(Label(std::string(kPanel) + "RenderQuality/Value"), "60%");
    EXPECT_TRUE(SwitchShowsOn("InvertLook"));
    EXPECT_TRUE(SwitchShowsOn("LeftHanded"));
    EXPECT_FALSE(SwitchShowsOn("Vibration"));

    // Switched back, the authored layout returns.
    Press("LeftHanded", "Switch");
    EXPECT_NEAR(Rect("Screens/Hud/FireButton").min.x, fireLeft, 0.5f);
    EXPECT_NEAR(Rect("Screens/MainMenu/Content/ArsenalButton").min.x, arsenalLeft, 0.5f);
}

TEST_F(UISettingsWindowTest, TheSensitivitiesMultiplyTheLookSpeedsAndInvertTurnsADragUpIntoALookDown) {
    Launch();
    Tap("Screens/Hud/LookArea");  // play starts
    // The measure for the drags that follow: 90 pixels right and 60 up, giving a positive yaw and
    // a negative pitch.
    const engine::Vector2 plain = Drag("Screens/Hud/LookArea", 90.0f, 60.0f);
    ASSERT_GT(plain.y, 1.0f) << "a drag right turns the view right";
    ASSERT_LT(plain.x, -1.0f) << "a drag up turns the view up";

    // Set directly and not through the window, which shows that the look reads the setting while
    // play goes on.
    GameSettings::SetSensitivity(ESetting::LookSensitivity, 2.0f, World());
    const engine::Vector2 fast = Drag("Screens/Hud/LookArea", 90.0f, 60.0f);
    EXPECT_NEAR(fast.y, 2.0f * plain.y, 0.05f);
    EXPECT_NEAR(fast.x, 2.0f * plain.x, 0.05f);

    GameSettings::Set(ESetting::InvertLook, true, World());
    // Dragged left this time, so both angles change sign for different reasons: the yaw because
    // the finger goes the other way, the pitch because the setting turns it round. A pitch of -4
    // degrees before must now be +4.
    const engine::Vector2 inverted = Drag("Screens/Hud/LookArea", -90.0f, 60.0f);
    EXPECT_NEAR(inverted.x, -fast.x, 0.05f) << "up looks down";
    EXPECT_NEAR(inverted.y, -fast.y, 0.05f) << "left still looks left";

    // With the scope up the aim sensitivity counts: the thumb on the fire button aims.
    GameSettings::Set(ESetting::InvertLook, false, World());
    // The look sensitivity is still 2.0 for both aiming drags, so the ratio between them comes
    // from the aim sensitivity alone.
    const engine::Vector2 aimDefault = Drag("Screens/Hud/FireButton", -60.0f, 0.0f);
    Seconds(2.0f);  // the shot's recoil and the reload settle
    GameSettings::SetSensitivity(ESetting::AimSensitivity, 0.5f, World());
    const engine::Vector2 aimSlow = Drag("Screens/Hud/FireButton", -60.0f, 0.0f);
    // Makes sure that the first drag really turned the view; with two turns near zero the
    // comparison below would pass for nothing.
    ASSERT_LT(aimDefault.y, -0.5f);
    EXPECT_NEAR(aimSlow.y, 0.5f * aimDefault.y, 0.05f);
}

TEST_F(UISettingsWindowTest, ThePauseWindowOpensTheSameSettings) {
    Launch();
    Tap("Screens/Hud/LookArea");
    Tap("Screens/Hud/Info/PauseButton");
    Tap("Screens/Pause/Window/Panel/SettingsButton");
    ASSERT_TRUE(Shown("Screens/Settings/Window"));
    Press("LeftHanded", "Switch");
    // The layout has to change although the time scale is 0, so it cannot wait for game time to
    // pass.
    EXPECT_LT(Rect("Screens/Hud/FireButton").max.x, 960.0f) << "applied under the pause";
    EXPECT_EQ(TimeScale(), 0.0f) << "still paused";
    // Called with the settings window still open on top, the case in which it could be left behind
    // over the running game.
    game::UIPause::Current()->Resume();
    EXPECT_FALSE(Shown("Screens/Settings/Window")) << "resuming closes it too";
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(UISettingsWindowTest, APressOrADragOnTheTrackSetsTheSensitivityFromWhereTheFingerIs) {
    Launch();
    Tap("Screens/MainMenu/Content/SettingsButton");
    const std::string track = std::string(kPanel) + "AimSensitivity/Track";
    // The track's own pixels are measured, so the test holds wherever the window lays it out.
    const engine::PixelRect r = Rect(track);
    auto& events = World().GetModule<engine::EventSystem>();
    const float y = (r.min.y + r.max.y) * 0.5f;
    // A press at three quarters of the track: 0.2 + 0.75 * 2.8 = 2.3.
    events.PointerDown(4, {r.min.x + (r.max.x - r.min.x) * 0.75f, y});
    Frames(1);
    EXPECT_EQ(Label(std::string(kPanel) + "AimSensitivity/Value"), "2.3x");
    // Dragged past the left end: the smallest.
    for (int i = 1; i <= 10; ++i) {
        // Goes from near the right end to 200 pixels past the left one. Everything beyond the end
        // must hold at 0.2 and not run on below it.
        events.PointerMove(4, {r.max.x - (r.max.x - r.min.x + 200.0f) * static_cast<float>(i) / 10.0f, y});
        Frames(1);
    }
    events.PointerUp(4, {r.min.x - 100.0f, y});
    Frames(1);
    EXPECT_EQ(Label(std::string(kPanel) + "AimSensitivity/Value"), "0.2x");
    EXPECT_NEAR(GameSettings::Sensitivity(ESetting::AimSensitivity), 0.2f, 1e-5f);
    // The fill shows the place within the range and not the value itself, so it is empty at 0.2x.
    EXPECT_NEAR(Get(track + "/Fill").GetComponent<engine::Image>()->FillAmount(), 0.0f, 1e-5f);
    // Compared exactly, since the default of 1.0 must come back unchanged.
    EXPECT_EQ(GameSettings::Sensitivity(ESetting::LookSensitivity), 1.0f) << "the other slider is untouched";
}

TEST_F(UISettingsWindowTest, TheRenderQualityStopsAtItsEndsAndSaysWhenTheCommandLineHoldsIt) {
    Launch();
    // Told before the window opens, so the note is there at first sight. The row still takes
    // presses while the command line holds the scale, as the steps below show.
    GameSettings::SetCommandLineRenderScale(World(), true);
    Tap("Screens/MainMenu/Content/SettingsButton");
    EXPECT_TRUE(Shown(std::string(kPanel) + "RenderQuality/Note"));
    EXPECT_EQ(Label(std::string(kPanel) + "RenderQuality/Note"), game::UISettingsChoice::CommandLineNote);
    Press("RenderQuality", "Minus");
    EXPECT_EQ(Label(std::string(kPanel) + "RenderQuality/Value"), "AUTO") << "nothing below AUTO";
    // More presses than there are steps, so the last ones push against the upper end.
    Press("RenderQuality", "Plus", 9);
    EXPECT_EQ(Label(std::string(kPanel) + "RenderQuality/Value"), "100%") << "nothing above 100%";
    Press("RenderQuality", "Minus");
    // A single press down leaves 100% at once, so the surplus presses above were dropped and not
    // counted up.
    EXPECT_EQ(Label(std::string(kPanel) + "RenderQuality/Value"), "90%");
}

}  // namespace
}  // namespace screenstest
