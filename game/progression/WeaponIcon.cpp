/*
 * Draws one arsenal slot and passes its press on to the arsenal. InitializeForm decides once, by
 * ownership, whether the slot holds a rifle; myData records the answer and stays null in a slot
 * that was only ever empty. A press goes through SetWeapon to WeaponInfoCollector, which calls
 * back into the slots to set their frames and tints, so a slot does not mark itself as chosen.
 */
#include "game/progression/WeaponIcon.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/WeaponConfig.h"
#include "game/progression/SaveManager.h"
#include "game/progression/SavedWeapons.h"
#include "game/progression/WeaponInfoCollector.h"

namespace game {

namespace {
using SavedWeapons::IsOwned;

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void Tint(const engine::Ref<engine::Image>& image, const engine::Color& color) {
    if (image) image->SetColor(color);
}
}  // namespace

void WeaponIcon::DescribeFields(engine::FieldSet<WeaponIcon>& f) {
    f.Optional("gunIcon", &WeaponIcon::gunIcon)
        .Optional("nullGun", &WeaponIcon::nullGun)
        .Optional("defaultForm", &WeaponIcon::defaultForm)
        .Optional("selectedForm", &WeaponIcon::selectedForm)
        .Optional("_button", &WeaponIcon::_button);
}

void WeaponIcon::OnCreate() {
    if (_button) _button->AddListener([this] { SetWeapon(); });
}

void WeaponIcon::InitializeForm(std::shared_ptr<WeaponConfig> data) {
    if (data != nullptr && IsOwned(data->weaponType)) {
        // data is moved from here, so the lines below must read myData.
        myData = std::move(data);
        if (gunIcon) {
            gunIcon->SetEnabled(true);
            gunIcon->SetSprite(myData->gunIcon);
        }
        if (nullGun) nullGun->SetEnabled(false);
        // Black is only the starting tint: SelectWeaponAndIcon repaints each filled slot by
        // ownership once the slots exist.
        SetDefaultWeaponSlot(false);
        return;
    }
    SetEmptyWeaponSlot();
}

void WeaponIcon::SetEmptyWeaponSlot() {
    Show(defaultForm, true);
    Show(selectedForm, false);
    if (gunIcon) gunIcon->SetEnabled(false);
    if (nullGun) nullGun->SetEnabled(true);
}

void WeaponIcon::SetDefaultWeaponSlot(bool canUse) {
    Show(defaultForm, true);
    Show(selectedForm, false);
    Tint(gunIcon, canUse ? engine::Color::White() : engine::Color::Black());
}

void WeaponIcon::SetSelectedWeaponSlot(bool canUse) {
    Show(defaultForm, false);
    Show(selectedForm, true);
    Tint(gunIcon, canUse ? engine::Color::White() : engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
}

void WeaponIcon::SetWeapon() {
    // An empty slot keeps its button, so a press must be ignored here.
    if (myData == nullptr) return;
    if (WeaponInfoCollector* arsenal = WeaponInfoCollector::instance()) arsenal->SelectWeaponAndIcon(myData);
}

}  // namespace game
