/*
 * Holds the selected rifle as an observable value and answers questions about its config and about
 * ownership. Inject supplies the configs and Initialize copies the saved rifle into the selection;
 * SelectedWeaponConfig needs both to have run. Ownership is read from the save at each call, so a
 * new unlock counts at once.
 */
#include "game/progression/WeaponsManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/EnumNames.h"
#include "engine/di/Injector.h"
#include "game/progression/SaveManager.h"

namespace game {

const WeaponConfig& WeaponsManager::SelectedWeaponConfig() const {
    const EWeapon weapon = _selectedWeapon.Value();
    if (_rootConfig == nullptr) {
        throw std::logic_error("WeaponsManager has no RootConfig (not injected) to find the config of " +
                               engine::EnumName(weapon));
    }
    // Uses find because operator[] would insert an empty entry for a rifle that is absent.
    const auto it = _rootConfig->Weapons.find(weapon);
    if (it == _rootConfig->Weapons.end() || it->second == nullptr) {
        throw std::logic_error("RootConfig.Weapons has no WeaponConfig for the selected rifle " + engine::EnumName(weapon));
    }
    return *it->second;
}

// Ownership is not checked here. Callers see to it: the arsenal tests it first, and the progress
// bar unlocks the rifle before selecting it.
void WeaponsManager::SelectWeapon(EWeapon weapon) { _selectedWeapon.SetValue(weapon); }

bool WeaponsManager::IsUnlocked(EWeapon weapon) const {
    const SaveManager* saveManager = SaveManager::Current();
    if (saveManager == nullptr) return weapon == EWeapon::SniperRifle_1;
    const std::vector<EWeapon>& owned = saveManager->GetSaveData().unlockedWeapons;
    return std::find(owned.begin(), owned.end(), weapon) != owned.end();
}

void WeaponsManager::Initialize() {
    const SaveManager* saveManager = SaveManager::Current();
    SelectWeapon(saveManager != nullptr ? saveManager->GetSaveData().currentWeapon : EWeapon::SniperRifle_1);
}

void WeaponsManager::Inject(engine::Injector& injector) { _rootConfig = &injector.Resolve<RootConfig>(); }

}  // namespace game
