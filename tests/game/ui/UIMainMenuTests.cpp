/*
 * Builds a small scene around the main menu and checks what the menu shows, when it gives way to
 * play and what it reports to analytics. The fixture creates the widgets and hands them to the
 * menu by path, so a test sets the level index or enemy count, calls Start, taps or clicks, and
 * then reads labels and recorded events. Parametrised cases pin down how a saved level index
 * becomes the reported number, loop and name. A separate test at the end drives a settings switch
 * in a world of its own, without the fixture.
 */
#include "game/ui/UIMainMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/platform/AnalyticsValue.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/StorageTestSupport.h"
#include "engine/ui/ClipPlayer.h"
#include "support/ExpectLog.h"
#include "game/progression/WeaponInfoCollector.h"
#include "game/ui/UISettingsSwitcher.h"

namespace screenstest {
namespace {

using guninput::FirePoint;

// The screens with the main menu over them (title, enemy count, arsenal button, the
// in-level information group) and an arsenal window that only opens and closes.
class UIMainMenuTest : public ScreensFixture {
protected:
    // Each widget is registered under a path, and the same path is then written into the menu's
    // field, so both spellings must agree. A new widget needs both halves.
    UIMainMenuTest() {
        engine::SceneObject& menuObject = scene.CreateObject("Menu");
        menu = &menuObject.AddComponent<game::UIMainMenu>();
        title = &Register("Menu/Title", menuObject.CreateChild("Title").AddComponent<engine::Text>());
        targets = &Register("Menu/Targets", menuObject.CreateChild("Targets").AddComponent<engine::Text>());
        arsenalButton = &Register("Menu/Arsenal", menuObject.CreateChild("Arsenal").AddComponent<engine::Button>());
        engine::SceneObject& warningObject = menuObject.CreateChild("SaveWarning");
        warning = &Register("Menu/SaveWarning", warningObject);
        warningLabel = &Register("Menu/SaveWarning/Label", warningObject.CreateChild("Label").AddComponent<engine::Text>());
        // The text differs from the real message, so a test that later reads "Progress cannot be
        // saved" proves that the menu wrote it.
        warningLabel->SetText("placeholder");
        info = &Register("Info", scene.CreateObject("Info"));
        // Starts hidden so that finding it active after a tap shows that starting play switched it
        // on.
        info->SetActive(false);
        fields.Set(*menu, "currentLevelTitle", "Menu/Title");
        fields.Set(*menu, "missionTargetsValues", "Menu/Targets");
        fields.Set(*menu, "callWeaponsWindowButton", "Menu/Arsenal");
        fields.Set(*menu, "gameplayInfoUI", "Info");
        fields.Set(*menu, "saveWarningUI", "Menu/SaveWarning");
        fields.Set(*menu, "saveWarningLabel", "Menu/SaveWarning/Label");

        engine::SceneObject& arsenalObject = scene.CreateObject("Arsenal");
        // The collector sits on the parent and only its child window is hidden, so the component's
        // own object stays active while the arsenal is closed.
        arsenal = &arsenalObject.AddComponent<game::WeaponInfoCollector>();
        arsenalWindow = &arsenalObject.CreateChild("Window");
        arsenalWindow->SetActive(false);
        arsenalClose = &arsenalWindow->CreateChild("Close").AddComponent<engine::Button>();
        arsenal->arsenalMenu = arsenalWindow;
        arsenal->closeButton = arsenalClose;
    }

    // Returns copies in recorded order with every other event left out, so the size of the result
    // counts level starts alone.
    std::vector<engine::RecordingAnalyticsClient::Event> Starts() const {
        std::vector<engine::RecordingAnalyticsClient::Event> out;
        for (const auto& event : analytics->Events()) {
            if (event.name == "level_start") out.push_back(event);
        }
        return out;
    }

    game::UIMainMenu* menu = nullptr;
    engine::Text* title = nullptr;
    engine::Text* targets = nullptr;
    engine::Button* arsenalButton = nullptr;
    engine::SceneObject* warning = nullptr;
    engine::Text* warningLabel = nullptr;
    engine::SceneObject* info = nullptr;
    game::WeaponInfoCollector* arsenal = nullptr;
    engine::SceneObject* arsenalWindow = nullptr;
    engine::Button* arsenalClose = nullptr;
};

TEST_F(UIMainMenuTest, AFreshGameNamesLevelOneAndCountsTheEnemiesAtTheEndOfTheFirstFrame) {
    // The count is written before Start because the label is read right after it, with no further
    // refresh in between.
    hud->totalEnemiesOnLevel = 4;
    Start();
    EXPECT_EQ(game::UIMainMenu::Current(), menu);
    EXPECT_EQ(title->GetText(), "Level 1");
    EXPECT_EQ(targets->GetText(), "x4");
}

TEST_F(UIMainMenuTest, TwoPressesOnTheFireButtonStartPlayAndReportTheLevelStartOnce) {
    Start();
    Tap(FirePoint);
    EXPECT_FALSE(menu->Owner().ActiveSelf());
    EXPECT_TRUE(info->ActiveSelf());
    // The menu is already gone when this second tap lands. It must not add another level_start,
    // which the size check of exactly one confirms.
    Tap(FirePoint);
    const auto starts = Starts();
    // An ASSERT rather than an EXPECT, because the lines below index the first element and must
    // not run on an empty vector.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(*starts[0].params.Find("level_number"), engine::AnalyticsValue(1));
    EXPECT_EQ(*starts[0].params.Find("level_loop"), engine::AnalyticsValue(1));
    EXPECT_EQ(*starts[0].params.Find("level_name"), engine::AnalyticsValue("level_1"));
}

TEST_F(UIMainMenuTest, TheArsenalOpensOverTheMenuAndClosingItBringsTheMenuBackRefreshed) {
    hud->totalEnemiesOnLevel = 3;
    Start();
    ASSERT_EQ(targets->GetText(), "x3");
    arsenalButton->Click();
    EXPECT_TRUE(arsenalWindow->ActiveSelf());
    EXPECT_TRUE(menu->Owner().ActiveSelf()) << "opening the arsenal does not hide the menu";

    // While the arsenal is open the menu is put away (as a press would) and the level moves on.
    menu->Owner().SetActive(false);
    // The saved index counts from zero, so 6 is shown as "Level 7". Both values change while the
    // menu is inactive, so the labels can match only if coming back refreshes them.
    save->SetCurrentLevel(6);
    hud->totalEnemiesOnLevel = 5;
    arsenalClose->Click();
    EXPECT_FALSE(arsenalWindow->ActiveSelf());
    EXPECT_TRUE(menu->Owner().ActiveSelf());
    // The menu is active again at once, but its labels are only expected to be up to date after
    // one more frame.
    Frames(1);
    EXPECT_EQ(title->GetText(), "Level 7");
    EXPECT_EQ(targets->GetText(), "x5");

    Tap(guninput::LookPoint);
    // The count covers the whole test, so this also proves that opening and closing the arsenal
    // reported no start.
    ASSERT_EQ(Starts().size(), 1u) << "the press after the arsenal closed starts the level";
    EXPECT_EQ(*Starts()[0].params.Find("level_number"), engine::AnalyticsValue(7));
}

TEST_F(UIMainMenuTest, TheSaveWarningStaysHiddenWhileProgressIsSaved) {
    warning->SetActive(true);  // shown in the template by mistake: the menu still hides it
    Start();
    // Checks the premise: a hidden warning would prove nothing if progress could not be saved
    // here.
    ASSERT_TRUE(save->CanSaveProgress());
    EXPECT_FALSE(warning->ActiveSelf());
    save->SetCurrentLevel(2);
    menu->ShowMainMenu();
    Frames(1);
    EXPECT_FALSE(warning->ActiveSelf()) << "nor after the menu comes back";
}

TEST_F(UIMainMenuTest, WhenProgressCannotBeSavedTheMenuSaysSoInOneShortLine) {
    // The data directory lies under a plain file, so nothing can be written there.
    engine::test::WritePlainFile(data.Path() / "plain", "x");
    // No directory can be created below a plain file, so this path is unusable without any change
    // to permissions.
    engine::DataDirectory::SetOverride(data.Path() / "plain" / "longshot");
    engine::DataDirectory::ForgetCheck();
    {
        testsupport::ExpectLogLine said(engine::LogLevel::Warning, "plain");
        Start();  // nothing has tried to write yet: the menu's question finds it out
        ASSERT_FALSE(save->CanSaveProgress());
        EXPECT_TRUE(warning->ActiveSelf());
        EXPECT_EQ(warningLabel->GetText(), "Progress cannot be saved");
        // rfind with position 0 is a starts-with test: the short label must be the beginning of
        // the full reason, and the next check demands that the reason is longer.
        EXPECT_EQ(save->SaveProblem().rfind(warningLabel->GetText(), 0), 0u) << "the long reason stays in the log";
        EXPECT_LT(warningLabel->GetText().size(), save->SaveProblem().size());

        Tap(FirePoint);  // play starts: the whole menu goes, the warning with it
        EXPECT_FALSE(menu->Owner().ActiveSelf());
        menu->ShowMainMenu();
        Frames(1);
        EXPECT_TRUE(warning->ActiveSelf()) << "shown again with the menu";
    }
    // The override is set through static calls and not on the fixture, so the test points it back
    // at its own directory before it ends.
    engine::DataDirectory::SetOverride(data.Path());
    engine::DataDirectory::ForgetCheck();
}

// levelIndex counts from zero. The expected values follow a cycle of ten: number is index % 10 + 1
// and loop is index / 10 + 1, so 23 gives number 4 in loop 3.
struct StartCase {
    int levelIndex;
    int number, loop;
    const char* name;
};

class LevelStartReportTest : public UIMainMenuTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LevelStartReportTest, NumberLoopAndNameComeFromTheSavedIndex) {
    const StartCase& c = GetParam();
    save->SetCurrentLevel(c.levelIndex);
    Start();
    Tap(guninput::LookPoint);  // a tap on the look area with the scope down also starts play
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(*starts[0].params.Find("level_number"), engine::AnalyticsValue(c.number));
    EXPECT_EQ(*starts[0].params.Find("level_loop"), engine::AnalyticsValue(c.loop));
    EXPECT_EQ(*starts[0].params.Find("level_name"), engine::AnalyticsValue(c.name));
    // The title does not wrap with the loop: index 23 reads "Level 24" although the reported
    // number is 4.
    EXPECT_EQ(title->GetText(), "Level " + std::to_string(c.levelIndex + 1));
}

// Indices 0 and 9 are the two ends of the first loop, 10 is the first level of the second, and 23
// lies inside the third.
INSTANTIATE_TEST_SUITE_P(Indices, LevelStartReportTest,
                         ::testing::Values(StartCase{0, 1, 1, "level_1"}, StartCase{9, 10, 1, "level_10"},
                                           StartCase{10, 1, 2, "level_1"}, StartCase{23, 4, 3, "level_4"}));

TEST(UISettingsSwitcher, SwitchingPlaysTheClipByNameAndShowsTheMatchingObject) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Menu");
    engine::SceneObject& root = scene.CreateObject("Switch");
    auto& switcher = root.AddComponent<game::UISettingsSwitcher>();
    auto& dot = root.CreateChild("Dot").AddComponent<engine::ClipPlayer>();
    dot.AddClip({"SwitchOn", 0.2f, false});
    dot.AddClip({"SwitchOff", 0.2f, false});
    switcher.animatedDot = &dot;
    switcher.clipOn = "SwitchOn";
    switcher.clipOff = "SwitchOff";
    engine::SceneObject& on = root.CreateChild("On");
    engine::SceneObject& off = root.CreateChild("Off");
    switcher.onObject = &on;
    switcher.offObject = &off;
    // The clips, names and objects are all assigned before the scene awakes. No frame is stepped
    // afterwards, so every change checked below has to happen inside SwitchIt itself.
    world.AwakeScene(scene);

    // The same value twice on purpose: a play count of 2 shows that a repeated call plays the clip
    // again instead of being skipped as no change.
    switcher.SwitchIt(true);
    switcher.SwitchIt(true);
    EXPECT_EQ(dot.PlayCount(), 2);
    EXPECT_EQ(dot.CurrentClip(), "SwitchOn");
    EXPECT_TRUE(on.ActiveSelf());
    EXPECT_FALSE(off.ActiveSelf());
    switcher.SwitchIt(false);
    EXPECT_EQ(dot.CurrentClip(), "SwitchOff");
    EXPECT_FALSE(on.ActiveSelf());
    EXPECT_TRUE(off.ActiveSelf());
}

}  // namespace
}  // namespace screenstest
