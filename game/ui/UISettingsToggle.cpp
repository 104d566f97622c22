/*
 * Binds one stored setting to a button and a look: OnStart applies and shows the stored choice,
 * then each click runs Toggle.
 */
#include "game/ui/UISettingsToggle.h"

#include "engine/ui/Button.h"
#include "game/ui/GameSettings.h"
#include "game/ui/UISettingsSwitcher.h"

namespace game {

void UISettingsToggle::DescribeFields(engine::FieldSet<UISettingsToggle>& f) {
    f.Field("setting", &UISettingsToggle::setting)
        .Optional("switcher", &UISettingsToggle::switcher)
        .Optional("button", &UISettingsToggle::button);
}

void UISettingsToggle::OnStart() {
    GameSettings::Apply(setting, GetWorld());
    if (switcher) switcher->SwitchIt(GameSettings::IsOn(setting));
    if (button) button->AddListener([this] { Toggle(); });
}

void UISettingsToggle::Toggle() {
    // No state is kept here: the current value is read from GameSettings on each press and
    // inverted.
    const bool on = !GameSettings::IsOn(setting);
    GameSettings::Set(setting, on, GetWorld());
    if (switcher) switcher->SwitchIt(on);
}

}  // namespace game
