/*
 * Runs the overlay a level begins under, from filling its labels to reporting the level start.
 * Each enabling refreshes the save warning and starts a routine that writes the labels at the end
 * of the frame. Hiding and showing switch the owner object's active state, so showing a hidden
 * menu goes through that refresh again. The title and the analytics report both take the level
 * index from PlayedLevel.
 */
#include "game/ui/UIMainMenu.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/time/RoutineScheduler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/analytics/GameplayAnalytics.h"
#include "game/core/IGameController.h"
#include "game/progression/SaveManager.h"
#include "game/progression/WeaponInfoCollector.h"
#include "game/ui/UIGamePlay.h"

namespace game {

UIMainMenu* UIMainMenu::_current = nullptr;

// Clears the pointer only while it still names this menu, so an older menu that goes late does not
// unregister a newer one.
UIMainMenu::~UIMainMenu() {
    if (_current == this) _current = nullptr;
}

UIMainMenu* UIMainMenu::Current() { return _current; }

void UIMainMenu::DescribeFields(engine::FieldSet<UIMainMenu>& f) {
    LONGSHOT_REFERENCE(f, callWeaponsWindowButton);
    LONGSHOT_REFERENCE(f, currentLevelTitle);
    LONGSHOT_REFERENCE(f, missionTargetsValues);
    LONGSHOT_REFERENCE(f, gameplayInfoUI);
    LONGSHOT_REFERENCE(f, saveWarningUI);
    LONGSHOT_REFERENCE(f, saveWarningLabel);
}

void UIMainMenu::Inject(engine::Injector& injector) { _gameController = injector.TryResolve<IGameController>(); }

void UIMainMenu::OnCreate() { _current = this; }

int UIMainMenu::PlayedLevel() const {
    if (_gameController != nullptr && _gameController->IsReplaying()) return _gameController->LevelIndex();
    const SaveManager* save = SaveManager::Current();
    return save != nullptr ? save->GetSaveData().currentLevel : 0;
}

void UIMainMenu::OnDestroy() {
    if (_current == this) _current = nullptr;
}

void UIMainMenu::OnEnable() {
    RefreshSaveWarning();
    StartRoutine(AutoSetTextsData());
}

void UIMainMenu::RefreshSaveWarning() {
    engine::SceneObject* warning = saveWarningUI ? saveWarningUI.Get() : saveWarningLabel ? &saveWarningLabel->Owner() : nullptr;
    if (warning == nullptr) return;
    const SaveManager* save = SaveManager::Current();
    // Without a save manager the warning stays hidden, so a menu enabled before the manager exists
    // relies on the routine's second refresh.
    const bool cannotSave = save != nullptr && !save->CanSaveProgress();
    if (cannotSave && saveWarningLabel) saveWarningLabel->SetText(SaveWarningText);
    warning->SetActive(cannotSave);
}

void UIMainMenu::OnStart() {
    if (callWeaponsWindowButton) callWeaponsWindowButton->AddListener([this] { ShowWeapons(); });
}

engine::Routine UIMainMenu::AutoSetTextsData() {
    co_await engine::WaitForEndOfFrame{};
    RefreshSaveWarning();  // the save manager may have come awake later in the frame
    if (currentLevelTitle) {
        currentLevelTitle->SetText("Level " + std::to_string(PlayedLevel() + 1));
    }
    if (missionTargetsValues) {
        const UIGamePlay* hud = UIGamePlay::Current();
        missionTargetsValues->SetText("x" + std::to_string(hud != nullptr ? hud->totalEnemiesOnLevel : 0));
    }
}

void UIMainMenu::ShowWeapons() {
    if (WeaponInfoCollector* arsenal = WeaponInfoCollector::instance()) arsenal->OpenCloseMenu(true);
}

void UIMainMenu::HideOnStartPlay() {
    if (gameplayInfoUI) gameplayInfoUI->SetActive(true);
    // The SetActive(false) below makes this test fail on later presses, so one showing of the menu
    // reports at most one start.
    if (Owner().ActiveSelf()) {
        const int level = PlayedLevel();
        // The index counts from 0 and wraps every ten levels: index 23 reports number 4 in loop 3,
        // while the menu's title reads "Level 24".
        const int levelNumber = level % 10 + 1;
        const int levelLoop = level / 10 + 1;
        if (GameplayAnalytics* analytics = GameplayAnalytics::Instance()) {
            analytics->SendLevelStartEventTracker(levelNumber, levelLoop, "level_" + std::to_string(levelNumber));
        }
    }
    Owner().SetActive(false);
}

void UIMainMenu::ShowMainMenu() { Owner().SetActive(true); }

}  // namespace game
