#include "app/BackKey.h"

#include "app/PauseControls.h"
#include "engine/core/Application.h"
#include "engine/core/Keyboard.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/progression/WeaponInfoCollector.h"
#include "game/scenes/LoaderManager.h"
#include "game/ui/UILevelSelect.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UIPause.h"
#include "game/ui/UIQuitConfirm.h"
#include "game/ui/UISettingsWindow.h"

namespace app {

namespace {

// During play the key opens the pause window; in it, it resumes.
BackKey::Outcome PauseOrResume(engine::World& world) {
    game::UIPause* pause = game::UIPause::Current();
    if (pause == nullptr) return BackKey::Outcome::None;
    if (pause->IsOpen()) {
        pause->Resume();
        return BackKey::Outcome::Resumed;
    }
    const game::UIMainMenu* menu = game::UIMainMenu::Current();
    const bool onMainMenu = menu != nullptr && menu->IsActiveAndEnabled();
    if (onMainMenu || !PauseControls::PauseForAbsence(world)) return BackKey::Outcome::None;
    return BackKey::Outcome::Paused;
}

}  // namespace

BackKey::Outcome BackKey::Handle(engine::World& world) {
    if (!engine::Keyboard::WasPressedThisFrame(engine::Key::Escape)) return Outcome::None;

    // The settings window closes first, back to what opened it (the main menu or the pause window).
    if (game::UISettingsWindow* settings = game::UISettingsWindow::Current(); settings != nullptr && settings->IsOpen()) {
        settings->Close();
        return Outcome::ClosedWindow;
    }
    if (const Outcome paused = PauseOrResume(world); paused != Outcome::None) return paused;

    // The arsenal closes the way its own close button closes it (back to the main menu).
    if (game::WeaponInfoCollector* arsenal = game::WeaponInfoCollector::instance();
        arsenal != nullptr && arsenal->arsenalMenu && arsenal->arsenalMenu->ActiveInHierarchy()) {
        if (arsenal->closeButton && arsenal->closeButton->Click()) return Outcome::ClosedWindow;
        arsenal->OpenCloseMenu(false);
        if (game::UIMainMenu* menu = game::UIMainMenu::Current()) menu->ShowMainMenu();
        return Outcome::ClosedWindow;
    }
    // So does the level list, leaving the main menu under it.
    if (game::UILevelSelect* levels = game::UILevelSelect::Current(); levels != nullptr && levels->IsShown()) {
        levels->Hide();
        return Outcome::ClosedWindow;
    }
    game::UIMainMenu* menu = game::UIMainMenu::Current();
    const bool onMainMenu = menu != nullptr && menu->IsActiveAndEnabled();
    const bool loading = !world.HasActiveScene() || world.ActiveScene().BuildIndex() != game::LoaderManager::GameSceneBuildIndex;
    // On the main menu the game asks first; the key pressed again while it asks quits.
    game::UIQuitConfirm* confirm = game::UIQuitConfirm::Current();
    if (onMainMenu && !loading && confirm != nullptr && !confirm->IsShown()) {
        confirm->Show();
        return Outcome::AskedToQuit;
    }
    if (onMainMenu || loading) {
        engine::Application::Quit();
        return Outcome::Quit;
    }
    return Outcome::None;
}

}  // namespace app
