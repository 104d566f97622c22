#pragma once

#include "engine/reactive/ObservableValue.h"
#include "game/core/EWeapon.h"
#include "game/core/WeaponConfig.h"

namespace game {

/// The selected rifle and the ownership test, as the rest of the game sees them.
class IWeaponsManager {
public:
    virtual ~IWeaponsManager() = default;

    /// The selected rifle; a new subscriber is first told the current value.
    virtual engine::ObservableValue<EWeapon>& SelectedWeapon() = 0;
    /// The config of the selected rifle.
    virtual const WeaponConfig& SelectedWeaponConfig() const = 0;
    /// Changes the selection (saved progress is not written here).
    virtual void SelectWeapon(EWeapon weapon) = 0;
    /// True when the player owns `weapon`.
    virtual bool IsUnlocked(EWeapon weapon) const = 0;
};

}  // namespace game
