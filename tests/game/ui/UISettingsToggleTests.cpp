/*
 * Runs the sound, vibration and kill cam switches in a small hand-built world and checks that a
 * press is stored, applied and shown together. GameRun stands for one run of the game: it builds
 * the menu, wakes it and steps a frame, after which the switches must match the store. A restart
 * is played by ending one GameRun, resetting the default store and building another over the same
 * data directory. The haptics and the kill cam override are global and not part of a world, so the
 * tests have to set and clear them themselves.
 */
#include "game/ui/UISettingsToggle.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/RecordingHaptics.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipPlayer.h"
#include "game/ui/GameSettings.h"
#include "game/ui/UISettingsSwitcher.h"

namespace {

using game::ESetting;

// One run of the game: a world whose menu holds a sound switch and a vibration switch, each
// a button with its switch look (dot clips, on and off objects).
struct GameRun {
    // Plain pointers into the scene of the GameRun that made them, so a Switch must not be used
    // after its run has ended.
    struct Switch {
        game::UISettingsToggle* toggle = nullptr;
        engine::Button* button = nullptr;
        engine::ClipPlayer* dot = nullptr;
        engine::SceneObject* on = nullptr;
        engine::SceneObject* off = nullptr;
        // All three parts have to agree: a switch with both looks active, or with the dot playing
        // the wrong clip, shows neither on nor off.
        bool ShowsOn() const { return on->ActiveSelf() && !off->ActiveSelf() && dot->CurrentClip() == "On"; }
        bool ShowsOff() const { return off->ActiveSelf() && !on->ActiveSelf() && dot->CurrentClip() == "Off"; }
    };

    // The switches are made and wired before the scene wakes, so the components find their fields
    // filled in when they start.
    GameRun() {
        sound = Make("Sound", ESetting::Sound);
        vibration = Make("Vibration", ESetting::Vibration);
        world.AwakeScene(scene);
        world.StepFrames(1, 0.02f);  // the first frame applies and shows the stored choices
    }

    // Returns a copy, which is harmless since it holds only pointers. Called after the
    // constructor, as for the kill cam, it needs a frame stepped before the look can be checked.
    Switch Make(const char* name, ESetting setting) {
        Switch s;
        engine::SceneObject& root = scene.CreateObject(name);
        s.button = &root.AddComponent<engine::Button>();
        auto& switcher = root.AddComponent<game::UISettingsSwitcher>();
        s.dot = &root.CreateChild("Dot").AddComponent<engine::ClipPlayer>();
        s.dot->AddClip({"On", 0.15f, false});
        s.dot->AddClip({"Off", 0.15f, false});
        s.on = &root.CreateChild("OnLook");
        s.off = &root.CreateChild("OffLook");
        switcher.animatedDot = s.dot;
        switcher.clipOn = "On";
        switcher.clipOff = "Off";
        switcher.onObject = s.on;
        switcher.offObject = s.off;
        s.toggle = &root.AddComponent<game::UISettingsToggle>();
        s.toggle->setting = setting;
        s.toggle->switcher = &switcher;
        s.toggle->button = s.button;
        return s;
    }

    bool Muted() const { return engine::AudioSystem::IsMuted(world); }

    // The world is declared first because the scene is created from it, and members are
    // initialised in the order of their declaration.
    engine::World world;
    engine::Scene& scene = world.CreateScene("Menu");
    Switch sound;
    Switch vibration;
};

class UISettingsToggleTest : public ::testing::Test {
protected:
    // The backend and the enabled flag outlive the test's objects, so they are put back here;
    // otherwise a test that switched vibration off would silence the next one.
    ~UISettingsToggleTest() override {
        engine::Haptics::SetBackend(nullptr);
        engine::Haptics::SetEnabled(true);
    }
    // What a new process finds: the store read again from the disk, pulses on by default.
    static void Restart() {
        engine::KeyValueStore::ResetDefault();
        engine::Haptics::SetEnabled(true);
    }

    // Belongs to the fixture and not to a run, so the files stay in place across Restart() and a
    // second GameRun reads what the first one wrote.
    engine::ScopedDataDirectory data;
    // Shared, so the test can still read the counts after handing the recorder over as the
    // backend.
    std::shared_ptr<engine::RecordingHaptics> haptics = std::make_shared<engine::RecordingHaptics>();
};

TEST_F(UISettingsToggleTest, AFreshGameHasSoundAndVibrationOn) {
    engine::Haptics::SetBackend(haptics);
    GameRun run;
    EXPECT_TRUE(run.sound.ShowsOn());
    EXPECT_TRUE(run.vibration.ShowsOn());
    EXPECT_FALSE(run.Muted());
    engine::Haptics::ImpactMedium();
    EXPECT_EQ(haptics->MediumImpacts(), 1);
}

TEST_F(UISettingsToggleTest, EachSwitchStoresAndAppliesItsOwnSettingAtOnce) {
    engine::Haptics::SetBackend(haptics);
    GameRun run;
    run.sound.button->Click();
    EXPECT_TRUE(run.Muted());
    EXPECT_TRUE(run.sound.ShowsOff());
    EXPECT_TRUE(run.vibration.ShowsOn()) << "the other switch is untouched";
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::KeyValueStore::Default().GetInt("soundOn", -1), 0);
    EXPECT_TRUE(engine::Haptics::Enabled());

    run.vibration.button->Click();
    engine::Haptics::ImpactMedium();
    // The recorder is still the backend here, so no pulse counted means that the switch held it
    // back before it got there.
    EXPECT_EQ(haptics->TotalPulses(), 0);
    EXPECT_EQ(engine::KeyValueStore::Default().GetInt("vibrationOn", -1), 0);

    run.sound.button->Click();
    EXPECT_FALSE(run.Muted());
    EXPECT_TRUE(run.sound.ShowsOn());
    EXPECT_EQ(engine::KeyValueStore::Default().GetInt("soundOn", -1), 1);
}

TEST_F(UISettingsToggleTest, TheChoicesSurviveARestartAndAreAppliedBeforeAnyPress) {
    {
        // The inner scope ends the first run before the restart, as a process would end.
        GameRun first;
        first.sound.button->Click();
        first.vibration.button->Click();
    }
    Restart();
    engine::Haptics::SetBackend(haptics);
    GameRun second;
    EXPECT_TRUE(second.sound.ShowsOff());
    EXPECT_TRUE(second.vibration.ShowsOff());
    EXPECT_TRUE(second.Muted());
    // Restart() has just turned pulses on, so finding them off proves that the second run applied
    // the stored choice in its first frame.
    EXPECT_FALSE(engine::Haptics::Enabled());
    engine::Haptics::ImpactMedium();
    EXPECT_EQ(haptics->TotalPulses(), 0);
}

// The kill cam's switch stores its own key; the run's override (a headless run's) wins over
// the stored choice either way and is not stored.
TEST_F(UISettingsToggleTest, TheKillCamSwitchStoresItsOwnKeyAndARunMayOverrideIt) {
    // With no override set, KillCamWanted() follows the stored choice alone.
    game::GameSettings::SetKillCamOverride(std::nullopt);
    {
        GameRun run;
        GameRun::Switch killCam = run.Make("Kill cam", ESetting::KillCam);
        run.world.StepFrames(1, 0.02f);
        EXPECT_TRUE(killCam.ShowsOn());
        EXPECT_TRUE(game::GameSettings::KillCamWanted());
        killCam.button->Click();
        EXPECT_TRUE(killCam.ShowsOff());
        EXPECT_EQ(engine::KeyValueStore::Default().GetInt("killCamOn", -1), 0);
        // The fallback is 1 here, so a sound key never written passes as well as one holding 1;
        // only a stored 0 would fail.
        EXPECT_EQ(engine::KeyValueStore::Default().GetInt("soundOn", 1), 1) << "the other settings are untouched";
        EXPECT_FALSE(run.Muted());
    }
    Restart();
    EXPECT_FALSE(game::GameSettings::KillCamWanted()) << "the choice survives a restart";
    // The choice stored is off and the override says on, then the other way round: the store is
    // set on under an override of off. The override wins both times.
    game::GameSettings::SetKillCamOverride(true);
    EXPECT_TRUE(game::GameSettings::KillCamWanted());
    game::GameSettings::SetKillCamOverride(false);
    GameRun later;
    game::GameSettings::Set(ESetting::KillCam, true, later.world);
    EXPECT_FALSE(game::GameSettings::KillCamWanted());
    // Clearing it brings the stored choice back, and also keeps the override from reaching later
    // tests.
    game::GameSettings::SetKillCamOverride(std::nullopt);
    EXPECT_TRUE(game::GameSettings::KillCamWanted());
    EXPECT_EQ(engine::KeyValueStore::Default().GetInt("killCamOn", -1), 1);
}

TEST_F(UISettingsToggleTest, AStoredValueOtherThanZeroReadsAsOn) {
    // One switch gets a number that is neither 0 nor 1, the other text where a number belongs;
    // both fall back to on.
    engine::KeyValueStore::Default().SetInt("soundOn", 7);
    engine::KeyValueStore::Default().SetString("vibrationOn", "off");
    // Each damaged switch is said once, as a warning naming its key.
    engine::LogCapture log;
    EXPECT_TRUE(game::GameSettings::IsOn(ESetting::Sound));
    EXPECT_TRUE(game::GameSettings::IsOn(ESetting::Vibration));
    // One warning for each of the two reads.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'soundOn' held 7"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'vibrationOn' held 'off'"));
}

}  // namespace
