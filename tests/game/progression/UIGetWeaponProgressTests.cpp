/*
 * Plays won levels through the rifle progress bar and checks the save, the bar and the unlock
 * announcement. The saved record and the arsenal are shaped before Start, and ShowWeaponProgress
 * then takes a level index. The save changes inside that call while the bar catches up over later
 * frames, so stored values can be checked at once but fill values only after stepping. Level
 * indexes 0 to 3 add 0.34, the later ones 0.25.
 */
#include "game/progression/UIGetWeaponProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardFixture.h"

namespace rewardtest {
namespace {

class UIGetWeaponProgressTest : public RewardFixture {
protected:
    std::vector<EWeapon> Owned() const { return save->GetSaveData().unlockedWeapons; }
    float Stored() const { return save->GetSaveData().nextWeaponProgress; }
};

TEST_F(UIGetWeaponProgressTest, TheProgressTableOfAFreshGame) {
    struct Row {
        int wonLevel;
        float stored;
        std::vector<EWeapon> owned;
        bool barShown;
    };
    using enum EWeapon;
    // A sum that reaches 1 grants the next rifle and stores 0, dropping the excess: 0.68 + 0.34 =
    // 1.02 leaves 0, not 0.02. The bar still shows for the win that grants the last rifle and
    // hides from the next win on.
    const Row rows[] = {
        {0, 0.34f, {SniperRifle_1}, true},
        {1, 0.68f, {SniperRifle_1}, true},
        {2, 0.0f, {SniperRifle_1, SniperRifle_2}, true},  // sum 1.02
        {3, 0.34f, {SniperRifle_1, SniperRifle_2}, true},
        {4, 0.59f, {SniperRifle_1, SniperRifle_2}, true},
        {5, 0.84f, {SniperRifle_1, SniperRifle_2}, true},
        {6, 0.0f, {SniperRifle_1, SniperRifle_2, SniperRifle_3}, true},  // sum 1.09
        {7, 0.0f, {SniperRifle_1, SniperRifle_2, SniperRifle_3}, false},
        {8, 0.0f, {SniperRifle_1, SniperRifle_2, SniperRifle_3}, false},
    };
    // Started once for all rows: each row builds on the progress and rifles left by the one
    // before, so rows can't be reordered or run alone.
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE("won level index " + std::to_string(row.wonLevel));
        barGroup->SetActive(true);  // every victory window starts with the bar shown
        progress->ShowWeaponProgress(row.wonLevel);
        Wait(1.5f);
        EXPECT_NEAR(Stored(), row.stored, 1e-5f);
        EXPECT_EQ(Owned(), row.owned);
        EXPECT_EQ(barGroup->ActiveSelf(), row.barShown);
    }
    EXPECT_EQ(save->GetSaveData().currentWeapon, EWeapon::SniperRifle_3);
    EXPECT_EQ(weaponsManager.SelectedWeapon().Value(), EWeapon::SniperRifle_3);
}

TEST_F(UIGetWeaponProgressTest, TheFirstWinFillsTheBarFromEmptyByItsStepInOneSecond) {
    Start();
    progress->ShowWeaponProgress(0);
    EXPECT_NEAR(Stored(), 0.34f, 1e-6f) << "stored at once";
    EXPECT_EQ(nextName->GetText(), "Marksman");
    world.StepFrames(1, 0.25f);
    EXPECT_NEAR(fill->FillAmount(), 0.085f, 1e-6f);
    // The percentage is cut, not rounded: 0.34 x 0.25 = 0.085 reads 8%, and 0.255 two frames later
    // reads 25%.
    EXPECT_EQ(percent->GetText(), "8%");
    world.StepFrames(2, 0.25f);
    EXPECT_NEAR(fill->FillAmount(), 0.255f, 1e-6f);
    EXPECT_EQ(percent->GetText(), "25%");
    world.StepFrames(4, 0.25f);
    const float final = fill->FillAmount();
    EXPECT_GE(final, 0.34f - 1e-6f);
    EXPECT_LE(final, 0.34f + 0.085f) << "at most one frame's share more";
    world.StepFrames(4, 0.25f);
    EXPECT_EQ(fill->FillAmount(), final) << "idle once the step has run out";
    EXPECT_FALSE(announcement->ActiveSelf());
}

TEST_F(UIGetWeaponProgressTest, TheThirdWinUnlocksSelectsAndAnnouncesTheNextRifleWhenTheFullBarRunsOut) {
    save->SetWeaponProgress(0.68f);
    Start();
    progress->ShowWeaponProgress(2);
    EXPECT_EQ(Stored(), 0.0f);
    EXPECT_EQ(Owned(), (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2}));
    EXPECT_EQ(save->GetSaveData().currentWeapon, EWeapon::SniperRifle_2);
    EXPECT_EQ(weaponsManager.SelectedWeapon().Value(), EWeapon::SniperRifle_2) << "in the player's hands at once";
    EXPECT_EQ(rewardName->GetText(), "Marksman") << "named before the unlock: the rifle earned";
    EXPECT_EQ(rewardImage->GetSprite(), rifles[1]->gunIcon);
    EXPECT_EQ(rewardIcon->GetSprite(), rifles[1]->gunIcon);

    world.StepFrames(3, 0.25f);  // 0.68 + 3 x 0.085: not yet full
    EXPECT_FALSE(announcement->ActiveSelf());
    // The fourth frame brings the bar to 0.68 + 4 x 0.085 = 1.02, past full; two more leave room
    // for the announcement and the drop.
    world.StepFrames(3, 0.25f);
    EXPECT_TRUE(announcement->ActiveSelf());
    EXPECT_LT(fill->FillAmount(), 0.1f) << "the bar drops back to (nearly) empty";
}

TEST_F(UIGetWeaponProgressTest, ProgressOfPointSevenFiveAndALaterLevelMakeExactlyOne) {
    // 0.75 and 0.25 are exact in binary floating point, so this pins that reaching 1 is enough,
    // without exceeding it.
    save->SetWeaponProgress(0.75f);
    Start();
    progress->ShowWeaponProgress(4);
    EXPECT_EQ(Stored(), 0.0f);
    EXPECT_EQ(Owned(), (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2}));
}

TEST_F(UIGetWeaponProgressTest, AfterTheLastRifleTheBarIsHiddenAndNothingIsStored) {
    save->UnlockWeapon(EWeapon::SniperRifle_2);
    save->UnlockWeapon(EWeapon::SniperRifle_3);
    save->SetWeaponProgress(0.4f);
    Start();
    // Counted after the setup's own writes, so the comparison below covers ShowWeaponProgress
    // alone.
    const std::size_t pushes = remote->CountFor("dataSaveName");
    progress->ShowWeaponProgress(9);
    EXPECT_FALSE(barGroup->ActiveSelf());
    EXPECT_EQ(Stored(), 0.4f);
    EXPECT_EQ(remote->CountFor("dataSaveName"), pushes) << "nothing written";
}

TEST_F(UIGetWeaponProgressTest, WhenTheArsenalLacksTheNextRifleTheBarIsHiddenAndNothingIsStored) {
    // The next rifle would be SniperRifle_2, which this list omits; SniperRifle_3 must not be
    // granted in its place.
    arsenal->allWeapons = {rifles[0], rifles[2]};
    Start();
    progress->ShowWeaponProgress(0);
    EXPECT_FALSE(barGroup->ActiveSelf());
    EXPECT_EQ(Stored(), 0.0f);
    EXPECT_EQ(Owned(), (std::vector<EWeapon>{EWeapon::SniperRifle_1}));
}

}  // namespace
}  // namespace rewardtest
