/*
 * Steps the player through the rifles on a key press, asking the injected weapon owner what is
 * selected and owned.
 */
#include "game/progression/DevCheatController.h"

#include "engine/core/Keyboard.h"
#include "engine/di/Injector.h"
#include "game/core/EWeapon.h"
#include "game/progression/SaveManager.h"

namespace game {

void DevCheatController::Tick() {
    if (engine::Keyboard::WasPressedThisFrame(engine::Key::N)) SelectNextWeapon();
}

void DevCheatController::SelectNextWeapon() {
    if (_weaponsManager == nullptr) return;
    const int k = EWeaponCount;
    const int rifles = k - 1;
    const int current = static_cast<int>(_weaponsManager->SelectedWeapon().Value());
    // With rifles = 3, selection 3 gives 0 + 1 = 1, and 1 gives 2; adding rifles keeps a negative
    // remainder in range.
    const auto next = static_cast<EWeapon>(((current % rifles) + rifles) % rifles + 1);
    if (!_weaponsManager->IsUnlocked(next)) {
        if (SaveManager* saveManager = SaveManager::Current()) saveManager->UnlockWeapon(next);
    }
    _weaponsManager->SelectWeapon(next);
}

void DevCheatController::Inject(engine::Injector& injector) { _weaponsManager = &injector.Resolve<IWeaponsManager>(); }

}  // namespace game
