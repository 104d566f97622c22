/*
 * Drives the arsenal window: its rifle slots, the details of the chosen rifle, and what a choice
 * does to the save, the weapon owner and the HUD. OpenCloseMenu builds the slots on opening and
 * removes them on closing, and a frame is run before they are inspected. A choice comes either
 * from a click on a slot or straight from SelectWeaponAndIcon. Only an owned rifle is saved and
 * selected; the slot of one not owned ignores clicks.
 */
#include "game/progression/WeaponInfoCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardFixture.h"
#include "game/core/EGunState.h"
#include "game/ui/UIMainMenu.h"

namespace rewardtest {
namespace {

class WeaponInfoCollectorTest : public RewardFixture {
protected:
    // One text per slot, in slot order. The first word tells whether the slot is the chosen one,
    // the second whether its rifle is owned (white) or not (empty).
    std::vector<std::string> Looks() const {
        std::vector<std::string> out;
        for (const game::WeaponIcon* slot : Slots()) out.push_back(Look(*slot));
        return out;
    }
    /// Presses slot `i` as a player would, and lets the frame end.
    void PressSlot(std::size_t i) {
        // The slot's object must carry a Button, as the result is used unchecked; an index past
        // the last slot throws from at().
        Slots().at(i)->Owner().GetComponent<engine::Button>()->Click();
        Frames(1);
    }
};

TEST_F(WeaponInfoCollectorTest, AFreshGameShowsTheBalanceTheFirstRifleChosenAndTheOthersEmpty) {
    save->AddCoins(480);
    Start();
    EXPECT_EQ(game::WeaponInfoCollector::instance(), arsenal);
    arsenal->OpenCloseMenu(true);
    Frames(1);
    EXPECT_TRUE(window->ActiveSelf());
    EXPECT_EQ(money->GetText(), "480");
    EXPECT_EQ(Looks(), (std::vector<std::string>{"chosen white", "plain empty", "plain empty"}));
    EXPECT_EQ(Slots()[0]->gunIcon->GetSprite(), rifles[0]->gunIcon);
    EXPECT_EQ(name->GetText(), "Hunter");
    EXPECT_EQ(picture->GetSprite(), rifles[0]->gunIcon);
    EXPECT_EQ(reload->GetText(), "1.5");
    EXPECT_EQ(ammo->GetText(), "5");
    EXPECT_EQ(damage->GetText(), "50");
}

TEST_F(WeaponInfoCollectorTest, PressingAnEmptySlotChangesNothing) {
    Start();
    arsenal->OpenCloseMenu(true);
    Frames(1);
    // Taken after opening, so that only a write caused by the press would change the count.
    const std::size_t pushes = remote->CountFor("dataSaveName");
    PressSlot(1);
    EXPECT_EQ(Looks(), (std::vector<std::string>{"chosen white", "plain empty", "plain empty"}));
    EXPECT_EQ(name->GetText(), "Hunter");
    EXPECT_EQ(arsenal->currentWeapon, rifles[0]);
    EXPECT_EQ(remote->CountFor("dataSaveName"), pushes);
}

TEST_F(WeaponInfoCollectorTest, ChoosingAnOwnedRifleSavesSelectsShowsItsFullMagazineAndReloadsAtOnce) {
    save->UnlockWeapon(EWeapon::SniperRifle_2);
    // Unlocking also makes the new rifle the saved one, so the first is put back to leave
    // something to choose.
    save->ChangeWeapon(EWeapon::SniperRifle_1);
    Start();
    arsenal->OpenCloseMenu(true);
    Frames(1);
    ASSERT_EQ(Looks(), (std::vector<std::string>{"chosen white", "plain white", "plain empty"}));
    auto* reloadBar = static_cast<engine::SceneObject*>(fields.objects.at("Hud/ReloadBar"));
    auto* bulletsBar = static_cast<engine::SceneObject*>(fields.objects.at("Hud/BulletsBar"));
    // Clicked directly rather than through PressSlot, which would run a frame before the start of
    // the reload could be checked.
    Slots().at(1)->Owner().GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(reloadBar->ActiveSelf()) << "the instant reload has begun";
    EXPECT_EQ(Looks(), (std::vector<std::string>{"plain white", "chosen white", "plain empty"}));
    EXPECT_EQ(save->GetSaveData().currentWeapon, EWeapon::SniperRifle_2);
    EXPECT_EQ(weaponsManager.SelectedWeapon().Value(), EWeapon::SniperRifle_2);
    EXPECT_EQ(name->GetText(), "Marksman");
    EXPECT_EQ(reload->GetText(), "2");
    EXPECT_EQ(ammo->GetText(), "7");
    EXPECT_EQ(RowLength(), 7) << "the HUD shows the new rifle's full magazine";
    // Far shorter than this rifle's own reload time of 2 seconds, so a normal reload would still
    // be running here.
    Wait(0.1f);
    EXPECT_FALSE(reloadBar->ActiveSelf()) << "and ends within a few frames";
    EXPECT_TRUE(bulletsBar->ActiveSelf());
    EXPECT_EQ(State(), game::EGunState::Idle);
    EXPECT_EQ(RowLength(), 7);

    // Reopened, the arsenal shows the new choice.
    close->Click();
    Frames(1);
    EXPECT_TRUE(Slots().empty());
    arsenal->OpenCloseMenu(true);
    Frames(1);
    EXPECT_EQ(Looks(), (std::vector<std::string>{"plain white", "chosen white", "plain empty"}));
}

TEST_F(WeaponInfoCollectorTest, OpeningClosingAndOpeningAgainShowsEachRifleOnce) {
    Start();
    engine::SceneObject& menuObject = scene.CreateObject("Menu");
    auto& menu = menuObject.AddComponent<game::UIMainMenu>();
    Frames(1);
    ASSERT_EQ(game::UIMainMenu::Current(), &menu);
    // Hidden by hand, so that finding it active after the close proves the arsenal brought it
    // back.
    menuObject.SetActive(false);
    arsenal->OpenCloseMenu(true);
    Frames(1);
    close->Click();
    Frames(1);
    EXPECT_FALSE(window->ActiveSelf());
    EXPECT_TRUE(menuObject.ActiveSelf()) << "closing shows the main menu again";
    arsenal->OpenCloseMenu(true);
    arsenal->OpenCloseMenu(true);  // a second open replaces the slots rather than adding to them
    Frames(1);
    // Two opens without a close between them would give six slots if the old ones were kept.
    EXPECT_EQ(Slots().size(), 3u);
    arsenal->OpenCloseMenu(false);
    Frames(1);
    EXPECT_TRUE(Slots().empty());
    EXPECT_FALSE(window->ActiveSelf());
}

TEST_F(WeaponInfoCollectorTest, AnUnownedRifleIsShownInTheDetailsButNeitherSavedNorSelected) {
    Start();
    arsenal->OpenCloseMenu(true);
    Frames(1);
    // Called directly because a click on the slot of a rifle not owned does nothing.
    arsenal->SelectWeaponAndIcon(rifles[2]);
    EXPECT_EQ(name->GetText(), "Longbow");
    EXPECT_EQ(reload->GetText(), "1.25");
    EXPECT_EQ(save->GetSaveData().currentWeapon, EWeapon::SniperRifle_1);
    // The first slot loses its chosen look although its rifle is still the saved one, and the
    // third doesn't gain it: no slot is marked while an unowned rifle is on display.
    EXPECT_EQ(Looks(), (std::vector<std::string>{"plain white", "plain empty", "plain empty"}));
}

TEST_F(WeaponInfoCollectorTest, TheReloadTimeReadsInTheGeneralNumberFormat) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Whole numbers read without a decimal point and fractions without trailing zeros. Each value
    // is exact in binary, so no rounding digits can appear in the text.
    const Case cases[] = {{1.5f, "1.5"}, {2.0f, "2"}, {0.75f, "0.75"}, {12.0f, "12"}, {1.25f, "1.25"}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // SniperRifle_3 is not owned here, so each pass changes the details without saving or
        // selecting anything.
        auto rifle = Rifle(EWeapon::SniperRifle_3, "Test", 5, c.seconds, 1);
        arsenal->SelectWeaponAndIcon(rifle);
        EXPECT_EQ(reload->GetText(), c.text);
    }
}

TEST_F(WeaponInfoCollectorTest, TheSavedRifleIsTheOneShownChosenAndTheCatalogueFindsRiflesByType) {
    save->UnlockWeapon(EWeapon::SniperRifle_2);  // also makes it the saved rifle
    Start();
    EXPECT_EQ(arsenal->currentWeapon, rifles[1]);
    EXPECT_EQ(arsenal->GetWeaponConfigByType(EWeapon::SniperRifle_3), rifles[2]);
    EXPECT_EQ(arsenal->GetWeaponConfigByType(EWeapon::None), nullptr);
    // The null entry stands before the match, so the search has to pass over it to succeed.
    arsenal->allWeapons = {nullptr, rifles[0]};
    EXPECT_EQ(arsenal->GetWeaponConfigByType(EWeapon::SniperRifle_1), rifles[0]) << "empty entries are skipped";
}

}  // namespace
}  // namespace rewardtest
