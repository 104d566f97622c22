#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/SubscriptionBag.h"
#include "game/ui/ESetting.h"

namespace engine {
class Button;
}

namespace game {

class UISettingsSwitcher;

/// What a settings switch (of the main menu or the settings window) controls: its button flips one of the player's
/// settings, which is stored and applied at once, and the switch shows the new state. On
/// its first frame it applies the stored choice and shows it, so a restarted game comes back
/// with the player's settings.
class UISettingsToggle : public engine::Component {
    LONGSHOT_COMPONENT(UISettingsToggle)
public:
    /// Flips the setting: stores, applies and shows the new state.
    void Toggle();

    /// The setting this switch controls.
    ESetting setting = ESetting::Sound;
    /// The switch that shows the state.
    engine::Ref<UISettingsSwitcher> switcher;
    /// The button whose clicks flip the setting.
    engine::Ref<engine::Button> button;

    static void DescribeFields(engine::FieldSet<UISettingsToggle>& f);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::SubscriptionBag _changes;
};

}  // namespace game
