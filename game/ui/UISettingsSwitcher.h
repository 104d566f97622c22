#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ClipPlayer;
}

namespace game {

/// An on/off switch's look: the dot's move and the two state objects. It stores nothing and
/// changes no setting itself; a UISettingsToggle (or any control the author wires) calls it.
class UISettingsSwitcher : public engine::Component {
    LONGSHOT_COMPONENT(UISettingsSwitcher)
public:
    /// Plays the on or off clip on the dot and shows the matching state object.
    void SwitchIt(bool _on);

    /// Moves the switch's dot.
    engine::Ref<engine::ClipPlayer> animatedDot;
    /// Name of the clip that moves the dot to on.
    std::string clipOn;
    /// Name of the clip that moves the dot to off.
    std::string clipOff;
    /// Shown in the on state.
    engine::Ref<engine::SceneObject> onObject;
    /// Shown in the off state.
    engine::Ref<engine::SceneObject> offObject;

    static void DescribeFields(engine::FieldSet<UISettingsSwitcher>& f);
};

}  // namespace game
