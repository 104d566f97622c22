/*
 * Turns one bool into the switch's whole look: SwitchIt picks the clip by it and gives the two
 * state objects opposite activity. Each reference is tested on its own, so an unset one leaves the
 * others working.
 */
#include "game/ui/UISettingsSwitcher.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/ClipPlayer.h"

namespace game {

void UISettingsSwitcher::DescribeFields(engine::FieldSet<UISettingsSwitcher>& f) {
    f.Optional("animatedDot", &UISettingsSwitcher::animatedDot)
        .Optional("clipOn", &UISettingsSwitcher::clipOn)
        .Optional("clipOff", &UISettingsSwitcher::clipOff)
        .Optional("onObject", &UISettingsSwitcher::onObject)
        .Optional("offObject", &UISettingsSwitcher::offObject);
}

void UISettingsSwitcher::SwitchIt(bool _on) {
    if (animatedDot) animatedDot->Play(_on ? clipOn : clipOff);
    if (onObject) onObject->SetActive(_on);
    if (offObject) offObject->SetActive(!_on);
}

}  // namespace game
