/*
 * Runs the arsenal window and serves as the lookup from a rifle's type to its config. Opening
 * rebuilds the slots from allWeapons and then replays the selection of currentWeapon, which paints
 * the frames and the details. Slot presses arrive at the same SelectWeaponAndIcon, so both paths
 * share one route to the saved progress, the weapon owner, the HUD and the gun. The slots live
 * only while the window is open, and icons is the list by which they are found and destroyed.
 */
#include "game/progression/WeaponInfoCollector.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/WeaponConfig.h"
#include "game/gun/GunController.h"
#include "game/progression/IWeaponsManager.h"
#include "game/progression/SaveManager.h"
#include "game/progression/SavedWeapons.h"
#include "game/progression/WeaponIcon.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UIMainMenu.h"

namespace game {

namespace {
using SavedWeapons::IsOwned;

// The general number format: up to seven significant digits, no trailing zeros (1.5, 2).
std::string GeneralNumber(float value) {
    char buffer[32];
    // Seven digits hide the float's rounding error: 0.1f widens to about 0.100000001 and still
    // prints as 0.1. The longest result, with sign and exponent, fits well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}
}  // namespace

WeaponInfoCollector* WeaponInfoCollector::_instance = nullptr;

WeaponInfoCollector::~WeaponInfoCollector() {
    if (_instance == this) _instance = nullptr;
}

WeaponInfoCollector* WeaponInfoCollector::instance() { return _instance; }

void WeaponInfoCollector::DescribeFields(engine::FieldSet<WeaponInfoCollector>& f) {
    LONGSHOT_REFERENCE(f, arsenalMenu);
    LONGSHOT_REFERENCE(f, moneyText);
    LONGSHOT_REFERENCE(f, weaponName);
    LONGSHOT_REFERENCE(f, weaponSprite);
    LONGSHOT_REFERENCE(f, reloadText);
    LONGSHOT_REFERENCE(f, ammoText);
    LONGSHOT_REFERENCE(f, damageText);
    LONGSHOT_REFERENCE(f, currentWeapon);
    LONGSHOT_REFERENCE(f, allWeapons);
    LONGSHOT_REFERENCE(f, iconTemplate);
    LONGSHOT_REFERENCE(f, iconsContainer);
    LONGSHOT_REFERENCE(f, closeButton);
}

void WeaponInfoCollector::Inject(engine::Injector& injector) { _weaponManager = injector.TryResolve<IWeaponsManager>(); }

void WeaponInfoCollector::OnCreate() { _instance = this; }

void WeaponInfoCollector::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void WeaponInfoCollector::OnStart() {
    if (closeButton) closeButton->AddListener([this] { CloseThis(); });
    const SaveManager* save = SaveManager::Current();
    if (save == nullptr) return;
    // Finds the config of the saved rifle, so the first opening shows it as chosen. Without a
    // match currentWeapon keeps the value it already had.
    for (const std::shared_ptr<WeaponConfig>& config : allWeapons) {
        if (config != nullptr && config->weaponType == save->GetSaveData().currentWeapon) {
            currentWeapon = config;
            break;
        }
    }
}

void WeaponInfoCollector::OpenCloseMenu(bool open) {
    // Closing this way does not bring the main menu back; CloseThis, behind the close button,
    // does.
    if (!open) {
        ClearData();
        if (arsenalMenu) arsenalMenu->SetActive(false);
        return;
    }
    if (moneyText) {
        const SaveManager* save = SaveManager::Current();
        moneyText->SetText(std::to_string(save != nullptr ? save->GetSaveData().coins : 0));
    }
    // Opening an open window must not leave its old slots beside the new ones.
    ClearData();
    CreateIcons();
    // Must follow CreateIcons, since the selection walks icons to set frames and tints. It is the
    // full selection, so opening the window with an owned rifle also refills the HUD's bullets and
    // reloads the gun.
    if (currentWeapon != nullptr) SelectWeaponAndIcon(currentWeapon);
    if (arsenalMenu) arsenalMenu->SetActive(true);
}

void WeaponInfoCollector::CreateIcons() {
    if (iconTemplate == nullptr) return;
    for (const std::shared_ptr<WeaponConfig>& config : allWeapons) {
        engine::SceneObject& slot = GetWorld().Instantiate(*iconTemplate, iconsContainer.Get());
        WeaponIcon* icon = slot.GetComponent<WeaponIcon>();
        if (icon == nullptr) continue;
        // A null entry still takes up a slot: InitializeForm gives it the empty look.
        icon->InitializeForm(config);
        icons.emplace_back(icon);
    }
}

void WeaponInfoCollector::ClearData() {
    for (const engine::Ref<WeaponIcon>& icon : icons) {
        // Destroys the slot's whole object, not just its WeaponIcon. The check skips slots that
        // are already gone.
        if (icon) GetWorld().Destroy(icon->Owner());
    }
    icons.clear();
}

void WeaponInfoCollector::CloseThis() {
    ClearData();
    if (arsenalMenu) arsenalMenu->SetActive(false);
    if (UIMainMenu* menu = UIMainMenu::Current()) menu->ShowMainMenu();
}

void WeaponInfoCollector::SelectWeaponAndIcon(const std::shared_ptr<WeaponConfig>& data) {
    if (data == nullptr) return;
    // data may be currentWeapon itself, when OpenCloseMenu calls; the assignment then changes
    // nothing.
    currentWeapon = data;
    const bool canUse = IsOwned(data->weaponType);
    for (const engine::Ref<WeaponIcon>& ref : icons) {
        WeaponIcon* icon = ref.Get();
        // Slots without a rifle keep their empty look and cannot be framed as chosen.
        if (icon == nullptr || icon->myData == nullptr) continue;
        // Compares config objects, not weapon types. This works because the slots hold the very
        // pointers of allWeapons; an equal copy from elsewhere would leave every slot in the plain
        // frame.
        if (icon->myData == data) {
            icon->SetSelectedWeaponSlot(canUse);
        } else {
            icon->SetDefaultWeaponSlot(IsOwned(icon->myData->weaponType));
        }
    }
    if (weaponName) weaponName->SetText(data->weaponName);
    if (weaponSprite) weaponSprite->SetSprite(data->gunIcon);
    if (reloadText) reloadText->SetText(GeneralNumber(data->Cooldown));
    if (ammoText) ammoText->SetText(std::to_string(data->Ammo));
    if (damageText) damageText->SetText(std::to_string(data->Damage));
    // A rifle not owned is shown with its details and remembered in currentWeapon, but the saved
    // rifle, the selection and the gun stay as they are.
    if (!canUse) return;
    if (SaveManager* save = SaveManager::Current()) save->ChangeWeapon(data->weaponType);
    if (_weaponManager != nullptr) _weaponManager->SelectWeapon(data->weaponType);
    // Both the bullets left and the magazine size are Ammo, so a magazine of 5 reads as 5 of 5.
    if (UIGamePlay* hud = UIGamePlay::Current()) hud->UpdateBullets(data->Ammo, data->Ammo);
    if (GunController* gun = GunController::Current()) gun->ReloadAmmo(true);
}

std::shared_ptr<WeaponConfig> WeaponInfoCollector::GetWeaponConfigByType(EWeapon _eWeapon) const {
    for (const std::shared_ptr<WeaponConfig>& config : allWeapons) {
        // Null entries are skipped, and the first match wins if a type is listed twice. A null
        // result makes UIGetWeaponProgress hide its bar.
        if (config != nullptr && config->weaponType == _eWeapon) return config;
    }
    return nullptr;
}

}  // namespace game
