#pragma once

#include "engine/di/IInitializable.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/ObservableValue.h"
#include "game/core/RootConfig.h"
#include "game/progression/IWeaponsManager.h"

namespace game {

/// The rifle in the player's hands and the ownership test, for the whole application. The
/// selection lives here; ownership is the saved progress's list of owned rifles.
class WeaponsManager final : public IWeaponsManager, public engine::IInitializable, public engine::IInjectable {
public:
    /// Nothing selected (None) until Initialize.
    WeaponsManager() = default;

    // --- IWeaponsManager -----------------------------------------------------------------
    /// The selected rifle: None until Initialize, then the saved rifle.
    engine::ObservableValue<EWeapon>& SelectedWeapon() override { return _selectedWeapon; }
    /// The config of the selected rifle from RootConfig.Weapons. Throws std::logic_error naming
    /// the rifle when there is no (or an empty) entry for it, e.g. None before Initialize.
    const WeaponConfig& SelectedWeaponConfig() const override;
    /// Sets the selection; subscribers hear only a change. Saved progress is not written.
    void SelectWeapon(EWeapon weapon) override;
    /// True when the saved list of owned rifles holds `weapon`. Without a save manager the
    /// player owns what a fresh record holds: SniperRifle_1.
    bool IsUnlocked(EWeapon weapon) const override;

    // --- Container roles -----------------------------------------------------------------
    /// Selects the saved rifle (SniperRifle_1, as in a fresh record, without a save manager).
    void Initialize() override;
    /// Takes the game's RootConfig.
    void Inject(engine::Injector& injector) override;

private:
    engine::ObservableValue<EWeapon> _selectedWeapon{EWeapon::None};
    RootConfig* _rootConfig = nullptr;
};

}  // namespace game
