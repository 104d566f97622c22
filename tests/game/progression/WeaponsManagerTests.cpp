/*
 * Tests the owner of the selected rifle and the developer key that steps through the rifles, both
 * wired through a dependency container. Compose stores a record if given one, creates the save
 * manager, binds the services and adds a component that ticks the container each frame. It leaves
 * out Initialize, so a test can look at the state before the saved rifle is selected. The
 * selection and the saved rifle are separate: SelectWeapon changes only the first, while granting
 * a rifle with the key changes both.
 */
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgressionFixture.h"
#include "engine/core/Keyboard.h"
#include "engine/di/DiContainer.h"
#include "engine/di/IInitializable.h"
#include "engine/di/ITickable.h"
#include "game/core/RootConfig.h"
#include "game/progression/DevCheatController.h"
#include "game/progression/DeveloperOptions.h"
#include "game/progression/WeaponsManager.h"

using engine::DiContainer;
using engine::Key;
using engine::Keyboard;
using game::DevCheatController;
using game::EWeapon;
using game::IWeaponsManager;
using game::PPSerialization;
using game::RootConfig;
using game::SaveManager;
using game::WeaponConfig;
using game::WeaponsManager;
using progressiontest::ProgressionTest;
using progressiontest::SaveData;

namespace {

// Ticks a container in the frame's update step, as the composition does for its contexts.
class ContainerTicker : public engine::Component {
    LONGSHOT_COMPONENT(ContainerTicker)

public:
    // Not owned. It has to be set before the first frame, because OnUpdate uses it without a
    // check.
    DiContainer* container = nullptr;

protected:
    void OnUpdate() override { container->Tick(); }
};

std::shared_ptr<WeaponConfig> Config(EWeapon weapon, int ammo) {
    auto config = std::make_shared<WeaponConfig>();
    config->weaponType = weapon;
    config->Ammo = ammo;
    return config;
}

// A saved record (or a fresh one), a save manager, and the application-wide bindings of the
// weapon owner (plus the developer key when asked for).
class WeaponsTest : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        // The magazine sizes 5, 7 and 9 differ so that Ammo alone tells which config was returned.
        rootConfig.Weapons[EWeapon::SniperRifle_1] = Config(EWeapon::SniperRifle_1, 5);
        rootConfig.Weapons[EWeapon::SniperRifle_2] = Config(EWeapon::SniperRifle_2, 7);
        rootConfig.Weapons[EWeapon::SniperRifle_3] = Config(EWeapon::SniperRifle_3, 9);
    }

    // Composes the context; with `stored`, that record is the saved progress.
    void Compose(const std::optional<SaveData>& stored = std::nullopt, bool developer = false) {
        // Stored before the save manager is created, so that the manager starts from this record.
        // Without a record it starts as in a fresh game.
        if (stored) PPSerialization::Save("dataSaveName", *stored, false);
        CreateSaveManager();
        // Bound by address, so the services see this very object; one test compares config
        // addresses to prove it.
        container.Bind<RootConfig>().FromInstance(&rootConfig);
        // Both interfaces lead to one manager: Initialize, run through the container, changes the
        // selection that Weapons() returns.
        container.Bind<IWeaponsManager, engine::IInitializable>().To<WeaponsManager>();
        // Without this binding nothing reacts to the N key.
        if (developer) container.Bind<DevCheatController, engine::ITickable>().To<DevCheatController>();
        container.InstantiateNonLazy();
        scene.CreateObject("Ticker").AddComponent<ContainerTicker>().container = &container;
    }
    IWeaponsManager& Weapons() { return container.Resolve<IWeaponsManager>(); }

    // One frame with the N key going down at its start.
    void PressN() {
        // The key goes down before the step, so the tick in that frame sees a new press. Releasing
        // it afterwards lets the next PressN count as another one.
        Keyboard::Press(Key::N);
        world.Step(0.02f);
        Keyboard::Release(Key::N);
    }

    static SaveData Record(EWeapon current, std::vector<EWeapon> owned) {
        SaveData d;
        d.currentWeapon = current;
        d.unlockedWeapons = std::move(owned);
        return d;
    }

    RootConfig rootConfig;
    // Declared after rootConfig and therefore destroyed before it, so the bound address stays
    // valid for the container's whole life.
    DiContainer container{nullptr, "project"};
};

TEST_F(WeaponsTest, AFreshRecordSelectsTheFirstRifleOnInitialize) {
    Compose();
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), EWeapon::None) << "nothing selected before Initialize";
    container.Initialize();
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), EWeapon::SniperRifle_1);
    EXPECT_EQ(Weapons().SelectedWeaponConfig().Ammo, 5);
    EXPECT_TRUE(Weapons().IsUnlocked(EWeapon::SniperRifle_1));
    EXPECT_FALSE(Weapons().IsUnlocked(EWeapon::SniperRifle_2));
    EXPECT_FALSE(Weapons().IsUnlocked(EWeapon::None));
    // Selecting the saved rifle at startup is no progress and must not cause a push.
    EXPECT_EQ(Pushes(), 0u);
}

TEST_F(WeaponsTest, InitializeSelectsTheSavedRifleAndOwnershipFollowsTheRecord) {
    Compose(Record(EWeapon::SniperRifle_3, {EWeapon::SniperRifle_1, EWeapon::SniperRifle_3}));
    container.Initialize();
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), EWeapon::SniperRifle_3);
    EXPECT_EQ(&Weapons().SelectedWeaponConfig(), rootConfig.Weapons[EWeapon::SniperRifle_3].get());
    EXPECT_FALSE(Weapons().IsUnlocked(EWeapon::SniperRifle_2));
    SaveManager::Current()->UnlockWeapon(EWeapon::SniperRifle_2);
    EXPECT_TRUE(Weapons().IsUnlocked(EWeapon::SniperRifle_2)) << "read from the live record, not a copy";
}

TEST_F(WeaponsTest, SubscribersHearOnlyChangesAndSelectingWritesNoProgress) {
    Compose();
    container.Initialize();
    std::vector<EWeapon> heard;
    engine::Subscription subscription = Weapons().SelectedWeapon().Subscribe([&](EWeapon w) { heard.push_back(w); });
    // Already selected, so subscribers hear nothing. The list holds rifle 1 from the subscription
    // itself, then rifle 2 from the next call; the repeat after that is silent too.
    Weapons().SelectWeapon(EWeapon::SniperRifle_1);
    Weapons().SelectWeapon(EWeapon::SniperRifle_2);
    Weapons().SelectWeapon(EWeapon::SniperRifle_2);
    EXPECT_EQ(heard, (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2}))
        << "the current value first, then only the one change";
    EXPECT_EQ(Weapons().SelectedWeaponConfig().Ammo, 7);
    EXPECT_EQ(SaveManager::Current()->GetSaveData().currentWeapon, EWeapon::SniperRifle_1);
    EXPECT_EQ(Pushes(), 0u);
}

TEST_F(WeaponsTest, ASelectionWithoutAConfigIsAClearError) {
    // Three ways to have no config: None has no entry, rifle 2's entry is erased, and rifle 3's
    // entry holds null.
    rootConfig.Weapons.erase(EWeapon::SniperRifle_2);
    rootConfig.Weapons[EWeapon::SniperRifle_3] = nullptr;
    Compose();
    for (const EWeapon weapon : {EWeapon::None, EWeapon::SniperRifle_2, EWeapon::SniperRifle_3}) {
        // Selecting succeeds even without a config; the error comes only when the config is asked
        // for, and its text must name the rifle.
        Weapons().SelectWeapon(weapon);
        try {
            (void)Weapons().SelectedWeaponConfig();
            ADD_FAILURE() << "no error for " << engine::EnumName(weapon);
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(engine::EnumName(weapon)), std::string::npos) << e.what();
        }
    }
}

TEST_F(WeaponsTest, WithoutASaveManagerTheOwnerActsAsOnAFreshRecord) {
    // Built by hand outside the container, so it has neither a save manager nor a RootConfig.
    WeaponsManager weapons;
    weapons.Initialize();
    EXPECT_EQ(weapons.SelectedWeapon().Value(), EWeapon::SniperRifle_1);
    EXPECT_TRUE(weapons.IsUnlocked(EWeapon::SniperRifle_1));
    EXPECT_FALSE(weapons.IsUnlocked(EWeapon::SniperRifle_2));
    EXPECT_THROW((void)weapons.SelectedWeaponConfig(), std::logic_error) << "no config was injected";
}

// --- Developer key ------------------------------------------------------------------------

struct DevKeyCase {
    // Also becomes the test's name, so it must be unique and contain only characters GoogleTest
    // accepts there.
    const char* what;
    EWeapon savedCurrent;
    std::vector<EWeapon> owned;
    // Kept apart from savedCurrent because the key steps from the selection, not from the saved
    // rifle.
    EWeapon selectedBefore;
    EWeapon selectedAfter;
    std::vector<EWeapon> ownedAfter;
    EWeapon savedCurrentAfter;
    // Pushes expected from the key press; setup adds none.
    std::size_t writes;
};

// GoogleTest prints parameters with this; otherwise a failure would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const DevKeyCase& c) { return out << c.what; }

class DevKeyTest : public WeaponsTest, public ::testing::WithParamInterface<DevKeyCase> {};

TEST_P(DevKeyTest, StepsToTheNextRifleGrantingOnlyWhatIsNotOwned) {
    const DevKeyCase& c = GetParam();
    Compose(Record(c.savedCurrent, c.owned), true);
    container.Initialize();
    // Must follow Initialize, which would replace this selection with the saved rifle.
    Weapons().SelectWeapon(c.selectedBefore);
    const SaveManager& save = *SaveManager::Current();

    world.Step(0.02f);
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), c.selectedBefore) << "nothing happens without the key";
    PressN();
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), c.selectedAfter);
    EXPECT_EQ(save.GetSaveData().unlockedWeapons, c.ownedAfter);
    EXPECT_EQ(save.GetSaveData().currentWeapon, c.savedCurrentAfter);
    EXPECT_EQ(Pushes(), c.writes);
    if (c.writes > 0) {
        EXPECT_EQ(Stored(), save.GetSaveData());
    }
    // The key is up again, so further ticks must leave the selection alone.
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), c.selectedAfter) << "one press, one step";
}

using enum EWeapon;
// The order is 1, 2, 3 and back to 1, with None leading to 1. A rifle already owned is only
// selected: stepping from 1 to an owned 2 leaves 1 as the saved rifle and writes nothing. A
// missing one is appended, saved as current and selected with a single write.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevKeyTest,
    ::testing::Values(
        DevKeyCase{"ThreeOwnedWrapsToOneWithoutAWrite", SniperRifle_3, {SniperRifle_1, SniperRifle_2, SniperRifle_3},
                   SniperRifle_3, SniperRifle_1, {SniperRifle_1, SniperRifle_2, SniperRifle_3}, SniperRifle_3, 0},
        DevKeyCase{"ThreeNotOwnedIsAppendedSavedAndSelected", SniperRifle_2, {SniperRifle_1, SniperRifle_2}, SniperRifle_2,
                   SniperRifle_3, {SniperRifle_1, SniperRifle_2, SniperRifle_3}, SniperRifle_3, 1},
        DevKeyCase{"OwnedTwoIsSelectedAndTheSavedRifleStays", SniperRifle_1, {SniperRifle_1, SniperRifle_2}, SniperRifle_1,
                   SniperRifle_2, {SniperRifle_1, SniperRifle_2}, SniperRifle_1, 0},
        DevKeyCase{"NoneStepsToOne", SniperRifle_1, {SniperRifle_1}, None, SniperRifle_1, {SniperRifle_1}, SniperRifle_1, 0}),
    [](const ::testing::TestParamInfo<DevKeyCase>& param) { return std::string(param.param.what); });

TEST_F(WeaponsTest, HeldKeyStepsOnceAndEachNewPressStepsAgain) {
    Compose(std::nullopt, true);
    container.Initialize();
    Keyboard::Press(Key::N);
    // Four frames with the key held count as one press, so the selection moves from rifle 1 to 2
    // and no further.
    world.StepFrames(4, 0.02f);
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), EWeapon::SniperRifle_2);
    Keyboard::Release(Key::N);
    PressN();
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), EWeapon::SniperRifle_3);
    PressN();
    EXPECT_EQ(Weapons().SelectedWeapon().Value(), EWeapon::SniperRifle_1);
    EXPECT_EQ(SaveManager::Current()->GetSaveData().unlockedWeapons,
              (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2, EWeapon::SniperRifle_3}));
    EXPECT_EQ(Stored(), SaveManager::Current()->GetSaveData());
    // The steps to rifles 2 and 3 each grant one and push once; the wrap back to rifle 1, already
    // owned, pushes nothing.
    EXPECT_EQ(Pushes(), 2u);
}

TEST(DeveloperOptions, AreOffUntilTheAppTurnsThemOn) {
    EXPECT_FALSE(game::DeveloperOptions::Enabled());
    game::DeveloperOptions::SetEnabled(true);
    EXPECT_TRUE(game::DeveloperOptions::Enabled());
    // The switch is static and outlives this test, so it is turned off again for tests that run
    // later in the same process.
    game::DeveloperOptions::SetEnabled(false);
    EXPECT_FALSE(game::DeveloperOptions::Enabled());
}

}  // namespace
