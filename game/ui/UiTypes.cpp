/*
 * Hands the UI component types to the engine's ComponentRegistry in one call, so that content can
 * refer to them; it keeps no state of its own.
 */
#include "game/ui/UiTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/ui/DefeatScreenView.h"
#include "game/ui/Touchable.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UIHandedLayout.h"
#include "game/ui/UIKillFeedback.h"
#include "game/ui/UILevelSelect.h"
#include "game/ui/UILowHealthVignette.h"
#include "game/ui/UIQuitConfirm.h"
#include "game/ui/UIRotateDevice.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UINavigation.h"
#include "game/ui/UIPause.h"
#include "game/ui/UISettingsChoice.h"
#include "game/ui/UISettingsSlider.h"
#include "game/ui/UISettingsWindow.h"
#include "game/ui/UISettingsSwitcher.h"
#include "game/ui/UISettingsToggle.h"

namespace game {

void RegisterUiTypes() {
    // The type is a template argument, so a new component needs its header included above as well
    // as a line here.
    engine::ComponentRegistry::Register<UIGamePlay>();
    engine::ComponentRegistry::Register<UINavigation>();
    engine::ComponentRegistry::Register<DefeatScreenView>();
    engine::ComponentRegistry::Register<UIKillFeedback>();
    engine::ComponentRegistry::Register<UILowHealthVignette>();
    engine::ComponentRegistry::Register<UIRotateDevice>();
    engine::ComponentRegistry::Register<UIQuitConfirm>();
    engine::ComponentRegistry::Register<UILevelSelect>();
    engine::ComponentRegistry::Register<UIMainMenu>();
    // The switcher and the toggle are separate components that content places and connects by
    // reference, so each has its own registration; the same holds for the settings window and the
    // sliders, which do not register one another.
    engine::ComponentRegistry::Register<UISettingsSwitcher>();
    engine::ComponentRegistry::Register<UISettingsToggle>();
    engine::ComponentRegistry::Register<Touchable>();
    engine::ComponentRegistry::Register<UIPause>();
    engine::ComponentRegistry::Register<UISettingsWindow>();
    engine::ComponentRegistry::Register<UISettingsSlider>();
    engine::ComponentRegistry::Register<UISettingsChoice>();
    engine::ComponentRegistry::Register<UIHandedLayout>();
}

}  // namespace game
