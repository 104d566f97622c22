#include "game/ui/UIRotateDevice.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "game/ui/GamePause.h"
#include "game/ui/UIMainMenu.h"

namespace game {

void UIRotateDevice::DescribeFields(engine::FieldSet<UIRotateDevice>& f) {
    f.Field("panel", &UIRotateDevice::panel);
}

void UIRotateDevice::OnStart() {
    if (panel) panel->SetActive(false);
    _shown = false;
    OnUpdate();
}

void UIRotateDevice::OnUpdate() {
    const bool portrait = IsPortrait(engine::Screen::Width(), engine::Screen::Height());
    if (portrait != _shown) Show(portrait);
}

void UIRotateDevice::OnDisable() {
    if (_shown) Show(false);
}

void UIRotateDevice::Show(bool show) {
    _shown = show;
    if (panel) panel->SetActive(show);
    GamePause& pause = GamePause::Of(GetWorld());
    if (show) {
        // Play is held still behind the panel. Before play starts nothing in the level moves
        // and the level's opening fade must run, so time is left alone there.
        const UIMainMenu* menu = UIMainMenu::Current();
        const bool playing = menu == nullptr || !menu->Owner().ActiveInHierarchy();
        if (playing) pause.Hold(EPauseReason::Portrait);
    } else {
        // Time runs on at the scale it had; a window that stopped it meanwhile keeps it stopped.
        pause.Release(EPauseReason::Portrait);
    }
}

}  // namespace game
