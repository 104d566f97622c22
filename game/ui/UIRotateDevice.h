#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

/// The game is played with the phone held sideways: its scope, its wide look range and its
/// two-thumb controls are made for a landscape screen. On a screen taller than it is wide
/// this shows a panel over everything asking the player to turn the device, which takes
/// every touch and, once play has started, holds the game's time still; turned back, the
/// panel goes and time runs on at the scale it had (through GamePause, like every pause). It reads the screen's size each frame, in the desktop window and in a
/// phone's browser alike.
class UIRotateDevice : public engine::Component {
    LONGSHOT_COMPONENT(UIRotateDevice)
public:
    /// The panel shown on a portrait screen (inactive otherwise).
    engine::Ref<engine::SceneObject> panel;

    static void DescribeFields(engine::FieldSet<UIRotateDevice>& f);

    /// True while the panel shows.
    bool IsShown() const { return _shown; }
    /// True for a screen taller than it is wide.
    static bool IsPortrait(int width, int height) { return height > width; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void Show(bool show);

    bool _shown = false;
};

}  // namespace game
