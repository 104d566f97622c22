// The pause window and the settings window driven by an input script through the built program,
// on the shipped content: what the trace shows of a pause, and settings that outlive the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

using nlohmann::json;
using programrun::Folder;
using programrun::Outcome;
using programrun::Script;

TEST(PauseScriptTest, TheTraceShowsThePauseAndNothingThePlayerPressesUnderItReachesTheGame) {
    Folder folder("pause-script");
    // Pause at frame 90; under the window the fire button is held for a second and lifted,
    // and the back key resumes at frame 200; then one shot is fired.
    folder.Write("pause.txt", Script("@90 down finger 0 at Screens/Hud/Info/PauseButton\n"
                                     "@91 up finger 0 at Screens/Hud/Info/PauseButton\n"
                                     "@100 down finger 1 at Screens/Hud/FireButton\n"
                                     "@160 up finger 1 at Screens/Hud/FireButton\n"
                                     "@200 key Escape press\n"
                                     "@240 down finger 1 at Screens/Hud/FireButton\n"
                                     "@300 up finger 1 at Screens/Hud/FireButton\n"
                                     "wait 30\n"));
    const Outcome run = folder.Start("--seed 1 --script " + folder.In("pause.txt"));
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<json> pauses = run.Events("pause");
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0]["frame"], 91);
    EXPECT_EQ(pauses[0]["paused"], true);
    EXPECT_EQ(pauses[0]["reasons"], json::array({"Player"}));
    EXPECT_EQ(pauses[1]["frame"], 201) << "the back key is read after its frame's step, seen with the next";
    EXPECT_EQ(pauses[1]["paused"], false);
    EXPECT_EQ(pauses[1]["reasons"], json::array());
    const std::vector<json> scales = run.Events("time_scale");
    ASSERT_GE(scales.size(), 2u);
    EXPECT_EQ(scales[0]["scale"], 0.0);
    EXPECT_EQ(scales[1]["scale"], 1.0);

    // Nothing of the gun moved while paused; the one shot came after.
    for (const json& line : run.Events("gun_state")) {
        const int frame = line["frame"];
        EXPECT_FALSE(frame > 91 && frame <= 201) << line.dump();
    }
    const std::vector<json> shots = run.Events("shot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GE(shots[0]["frame"].get<int>(), 300);
    // The game clock stood still: the shot's time is the play before and after the pause.
    EXPECT_NEAR(shots[0]["time"].get<double>(), (300 - (201 - 91)) / 60.0, 0.05);
}

TEST(PauseScriptTest, SettingsChangedInTheWindowAreWrittenToTheDataDirectory) {
    Folder folder("settings-script");
    const std::string panel = "Screens/Settings/Window/Panel/";
    folder.Write("settings.txt", "@60 down finger 0 at Screens/MainMenu/Content/SettingsButton\n"
                                 "@61 up finger 0 at Screens/MainMenu/Content/SettingsButton\n"
                                 "@70 down finger 0 at " + panel + "LeftHanded/Switch\n"
                                 "@71 up finger 0 at " + panel + "LeftHanded/Switch\n"
                                 "@80 down finger 0 at " + panel + "LookSensitivity/Plus\n"
                                 "@81 up finger 0 at " + panel + "LookSensitivity/Plus\n"
                                 "@90 down finger 0 at " + panel + "Sound/Switch\n"
                                 "@91 up finger 0 at " + panel + "Sound/Switch\n"
                                 "@100 key Escape press\n"
                                 "wait 10\n");
    const Outcome first = folder.Start("--script " + folder.In("settings.txt"));
    ASSERT_EQ(first.status, 0) << first.err;
    const json prefs = json::parse(programrun::Slurp(folder.path / "data/prefs.json"));
    EXPECT_EQ(prefs.value("leftHanded", -1), 1);
    EXPECT_NEAR(prefs.value("lookSensitivity", 0.0), 1.1, 1e-5);
    EXPECT_EQ(prefs.value("soundOn", -1), 0);
    EXPECT_TRUE(first.Events("pause").empty()) << "the main menu's settings do not pause";
}

}  // namespace
