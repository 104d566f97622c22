#pragma once

#include "engine/reactive/ObservableValue.h"
#include "game/core/WeaponConfig.h"
#include "game/progression/IWeaponsManager.h"

namespace gametest {

/// One rifle config for whatever is selected, every rifle owned: a magazine of 5, a second
/// to reload and the damage the test asks for.
class StubWeaponsManager : public game::IWeaponsManager {
public:
    explicit StubWeaponsManager(int damage, game::EWeapon selected = game::EWeapon::None) : _selected{selected} {
        config.Ammo = 5;
        config.Cooldown = 1.0f;
        config.Damage = damage;
    }
    engine::ObservableValue<game::EWeapon>& SelectedWeapon() override { return _selected; }
    const game::WeaponConfig& SelectedWeaponConfig() const override { return config; }
    void SelectWeapon(game::EWeapon weapon) override { _selected.SetValue(weapon); }
    bool IsUnlocked(game::EWeapon) const override { return true; }

    game::WeaponConfig config;

private:
    engine::ObservableValue<game::EWeapon> _selected;
};

}  // namespace gametest
