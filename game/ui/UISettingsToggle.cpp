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
    // Another switch of the same setting (the main menu's and the settings window's) may flip it.
    _changes.Add(GameSettings::OnChanged(GetWorld()).Subscribe([this](const ESetting& changed) {
        if (changed == setting && switcher) switcher->SwitchIt(GameSettings::IsOn(setting));
    }));
}

void UISettingsToggle::OnDestroy() { _changes.Clear(); }

void UISettingsToggle::Toggle() {
    GameSettings::Set(setting, !GameSettings::IsOn(setting), GetWorld());  // the switch shows it when told
}

}  // namespace game
