// The shipped screens played from content: wins, a defeat and the settings across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreensContentFixture.h"

namespace screenstest {
namespace {

// Plays three wins through the interface and checks the save, the windows and the next scene copy
// after each one. The scene holds two levels, yet the third win is still named Level 3 and lights
// a third dot, so the level number runs on past the levels the scene has. A failed ASSERT ends the
// whole test, because each win starts from what the one before it left behind.
TEST_F(ScreensContentTest, WinsPayAdvanceAndReloadIntoTheNextLevelAndTheThirdEarnsTheSecondRifle) {
    Launch();
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 1");
    EXPECT_EQ(Label("Screens/MainMenu/Content/Targets/Count"), "x2");
    EXPECT_FALSE(Shown("Screens/Victory"));
    EXPECT_FALSE(Shown("Screens/Defeat"));

    WinTheLevel();
    EXPECT_EQ(Count("level_start"), 1);
    ASSERT_TRUE(Shown("Screens/Victory"));
    EXPECT_FALSE(Shown("Screens/Hud"));
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/LevelName"), "Level 1");
    EXPECT_EQ(Dots(), "R.........");
    // The amount is only bounded here, but the exact value is kept and compared with the balance
    // label once the coin count has ended.
    const int paid = Saved().coins;
    EXPECT_GE(paid, 280) << "stored as the window opened";
    EXPECT_LE(paid, 700);
    EXPECT_EQ(Saved().currentLevel, 1);
    EXPECT_NEAR(Saved().nextWeaponProgress, 0.34f, 1e-5f);

    // The next button waits for the coin count, which ends at one second.
    engine::Ref<game::UINavigation> first = game::UINavigation::Current();
    // The tap falls about half a second into the count. The 30 frames after it (0.6 s) give a
    // wrongly accepted press time to start a reload, which would empty the reference. The further
    // 0.5 s then carries the count past its end.
    Seconds(0.5f);
    Tap("Screens/Victory/Window/Panel/NextButton");
    Frames(30);
    EXPECT_TRUE(first) << "pressed during the count: ignored";
    Seconds(0.5f);
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/Coins/Balance/Value"), std::to_string(paid));
    // The bound sits just under the stored 0.34, so the fill has to have nearly reached the saved
    // progress without matching it exactly.
    EXPECT_GT(Get("Screens/Victory/Window/Panel/Progress/Back/Fill").GetComponent<engine::Image>()->FillAmount(), 0.33f);
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/Progress/Name"), "Marksman");
    Tap("Screens/Victory/Window/Panel/NextButton");
    AwaitReload(first);

    // The index counts from 0 while the titles count from 1, so index 1 goes with "Level 2".
    EXPECT_EQ(Project().Resolve<game::IGameController>().LevelIndex(), 1);
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 2");
    EXPECT_TRUE(Find("Content/Level 2")->ActiveSelf());

    // The second and third wins; the third fills the bar and earns the next rifle.
    WinTheLevel();
    // The dots are cumulative: this second win shows two reached, though the scene and its windows
    // were made anew by the reload.
    EXPECT_EQ(Dots(), "RR........");
    Seconds(1.2f);
    engine::Ref<game::UINavigation> second = game::UINavigation::Current();
    Tap("Screens/Victory/Window/Panel/NextButton");
    AwaitReload(second);

    WinTheLevel();
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/LevelName"), "Level 3");
    EXPECT_EQ(Dots(), "RRR.......");
    // At 0.34 a win, three wins come to 1.02, which passes a full bar. The rifle is then unlocked
    // and selected, and the progress is exactly 0, so the extra 0.02 is not carried over. All this
    // is already saved while the announcement is still hidden.
    EXPECT_EQ(Saved().unlockedWeapons, (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2}));
    EXPECT_EQ(Saved().currentWeapon, EWeapon::SniperRifle_2);
    EXPECT_EQ(Saved().nextWeaponProgress, 0.0f);
    EXPECT_EQ(Project().Resolve<game::IWeaponsManager>().SelectedWeapon().Value(), EWeapon::SniperRifle_2);
    EXPECT_FALSE(Shown("Screens/NewRifle")) << "announced once the bar has shown the step";
    Seconds(1.2f);
    ASSERT_TRUE(Shown("Screens/NewRifle"));
    EXPECT_EQ(Label("Screens/NewRifle/Panel/Name"), "Marksman");
    engine::Ref<game::UINavigation> third = game::UINavigation::Current();
    // With a new rifle announced, this button asks for the reload in place of the victory window's
    // next button. The reference is taken before the tap, because after the switch Current() gives
    // the new copy's navigator and AwaitReload would wait for the wrong one.
    Tap("Screens/NewRifle/Panel/ContinueButton");
    AwaitReload(third);

    // The arsenal shows the new rifle owned and chosen.
    Tap("Screens/MainMenu/Content/ArsenalButton");
    ASSERT_TRUE(Shown("Screens/Arsenal/Window"));
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Money/Value"), std::to_string(Saved().coins));
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Details/Name"), "Marksman");
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Details/Stats/Reload/Value"), "2");
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Details/Stats/Magazine/Value"), "7");
    // The slots are read in child order, which the checks below rely on: the first rifle, the
    // second, then the one not yet earned. The size is asserted first, so that indexing up to 2
    // stays in range.
    std::vector<game::WeaponIcon*> slots;
    for (const auto& child : Get("Screens/Arsenal/Window/Panel/Slots").Children()) {
        slots.push_back(child->GetComponent<game::WeaponIcon>());
    }
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_TRUE(slots[1]->selectedForm->ActiveSelf()) << "chosen";
    EXPECT_TRUE(slots[1]->gunIcon->Enabled());
    EXPECT_EQ(slots[1]->gunIcon->GetColor(), engine::Color::White());
    EXPECT_TRUE(slots[0]->defaultForm->ActiveSelf()) << "owned, not chosen";
    EXPECT_EQ(slots[0]->gunIcon->GetColor(), engine::Color::White());
    EXPECT_FALSE(slots[2]->gunIcon->Enabled()) << "not yet earned";
    EXPECT_TRUE(slots[2]->nullGun->Enabled());
    Tap("Screens/Arsenal/Window/Panel/CloseButton");
    EXPECT_FALSE(Shown("Screens/Arsenal/Window"));
    EXPECT_TRUE(Shown("Screens/MainMenu"));
}

// Loses the first level and checks that the defeat is final: one report, frozen time, no later
// victory, and a restart that does not advance the level.
TEST_F(ScreensContentTest, ADefeatShowsTheReasonStopsTimeReportsOneLossAndRestartsTheSameLevel) {
    Launch();
    Tap("Screens/Hud/FireButton");
    auto& player = SceneContainer().Resolve<game::PlayerController>();
    // Three hits of 60 arrive without a frame between them. The second brings the damage to 120,
    // and the third lands on a player already dead, where a second window or a second "lose"
    // report could arise.
    player.TakeDamage(60, {0.0f, 1.0f, 20.0f});
    player.TakeDamage(60, {0.0f, 1.0f, 20.0f});
    player.TakeDamage(60, {0.0f, 1.0f, 20.0f});  // hit again after death: nothing more
    Frames(1);
    ASSERT_TRUE(Shown("Screens/Defeat"));
    EXPECT_EQ(Label("Screens/Defeat/Panel/Reason"), "YOU'VE BEEN KILLED");
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(Count("level_finish", "lose"), 1);

    // The enemies dying now changes nothing: no victory over the defeat window.
    KillTheEnemies();
    // Seconds turns the time into frames, 3.0 / 0.02 = 150, which is longer than the 2.1 s a
    // normal win waits for its window. The time scale is still 0 throughout.
    Seconds(3.0f);
    EXPECT_FALSE(Shown("Screens/Victory"));

    engine::Ref<game::UINavigation> lost = game::UINavigation::Current();
    Tap("Screens/Defeat/Panel/RestartButton");
    AwaitReload(lost);
    EXPECT_EQ(Project().Resolve<game::IGameController>().LevelIndex(), 0);
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 1");
    EXPECT_FALSE(Shown("Screens/Defeat"));
    // The recording client belongs to the fixture and outlives the scene copies, so this also
    // shows that the reload sent no second loss.
    EXPECT_EQ(Count("level_finish", "lose"), 1);
}

// Launches twice within one fixture. The data directory is shared by both runs, while the world
// and the key-value store are made anew, so what the second run shows must come from disk.
TEST_F(ScreensContentTest, TheSettingsSwitchesSurviveASecondRunOnTheSameDataDirectory) {
    Launch();
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OnLook"));
    Tap("Screens/MainMenu/Content/Settings/Sound/Switch");
    Tap("Screens/MainMenu/Content/Settings/Vibration/Switch");
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OffLook"));
    EXPECT_FALSE(engine::Haptics::Enabled());

    Launch();
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OffLook"));
    EXPECT_FALSE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OnLook"));
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Vibration/Switch/OffLook"));
    EXPECT_TRUE(Muted());
    // Launch switches haptics on before it builds the world, so finding them off means the saved
    // setting was applied, not that the static flag was left over from the first run.
    EXPECT_FALSE(engine::Haptics::Enabled());
    engine::Haptics::ImpactMedium();
    // The recorder is shared by both runs, so the zero also covers the taps made earlier in the
    // test.
    EXPECT_EQ(haptics->TotalPulses(), 0);
}

// Launch comes first because it creates the library that Content() returns. The names are read
// from the source folder, while the loading uses the fixture's copy of it.
TEST_F(ScreensContentTest, EveryScreenTemplateLoadsOnItsOwn) {
    Launch();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kTests.parent_path() / "content/templates/ui")) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order, so the names are sorted before they
    // are compared with the alphabetical list. The list is exact: adding, removing or renaming a
    // template means changing it too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"arsenal.json", "defeat.json", "hud.json", "loading.json", "main_menu.json",
                                              "new_rifle.json", "pause.json", "screens.json", "settings.json", "victory.json",
                                              "weapon_slot.json"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(Content().Load<engine::Template>("templates/ui/" + name));
    }
}

}  // namespace
}  // namespace screenstest
