#include "game/ui/UINavigation.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/analytics/GameplayAnalytics.h"
#include "game/core/IGameController.h"
#include "game/gun/CameraRotate.h"
#include "game/gun/GunController.h"
#include "game/progression/UIGetWeaponProgress.h"
#include "game/progression/UIMoneyReward.h"
#include "game/ui/DefeatScreenView.h"
#include "game/ui/UIGamePlay.h"

namespace game {

UINavigation* UINavigation::_current = nullptr;

UINavigation::~UINavigation() {
    if (_current == this) _current = nullptr;
}

UINavigation* UINavigation::Current() { return _current; }

void UINavigation::DescribeFields(engine::FieldSet<UINavigation>& f) {
    f.Optional("victoryWindowObj", &UINavigation::victoryWindowObj)
        .Optional("gameplayUIObjs", &UINavigation::gameplayUIObjs)
        .Optional("defeatWindowObj", &UINavigation::defeatWindowObj)
        .Optional("nextLevelButton", &UINavigation::nextLevelButton)
        .Optional("levelsItems", &UINavigation::levelsItems)
        .Optional("levelDoneSprite", &UINavigation::levelDoneSprite)
        .Optional("levelNotDoneSprite", &UINavigation::levelNotDoneSprite)
        .Optional("levelNameText", &UINavigation::levelNameText);
}

void UINavigation::Inject(engine::Injector& injector) { _gameController = &injector.Resolve<IGameController>(); }

void UINavigation::OnCreate() {
    _current = this;
    _cameraRotates.clear();
    // The look controls of this copy of the level scene only: while a reload switches
    // copies, the old one's are still about.
    engine::Scene* scene = Owner().GetScene();
    const std::vector<CameraRotate*> found = scene != nullptr ? scene->FindAll<CameraRotate>() : GetWorld().FindAll<CameraRotate>();
    for (CameraRotate* rotate : found) _cameraRotates.emplace_back(rotate);
}

void UINavigation::OnStart() {
    if (nextLevelButton) nextLevelButton->AddListener([this] { ReloadScene(); });
}

void UINavigation::OnDestroy() {
    if (_current == this) _current = nullptr;
}

void UINavigation::ShowVictoryWindow(int _levelId, const std::string& _levelName) {
    if (!victoryWindowObj) return;
    // One result per run: a victory never covers the defeat window, nor opens twice.
    if (_defeatShown || _victoryShown) return;
    _victoryShown = true;

    victoryWindowObj->SetActive(true);
    if (gameplayUIObjs) gameplayUIObjs->SetActive(false);
    if (levelNameText) levelNameText->SetText(_levelName);
    for (std::size_t i = 0; i < levelsItems.size(); ++i) {
        engine::Image* dot = levelsItems[i].Get();
        if (dot == nullptr) continue;
        dot->SetSprite(static_cast<long long>(i) <= _levelId ? levelDoneSprite : levelNotDoneSprite);
    }
    if (UIMoneyReward* reward = UIMoneyReward::Current()) reward->AnimateRewards();
    if (UIGetWeaponProgress* progress = UIGetWeaponProgress::Current()) progress->ShowWeaponProgress(_levelId);
}

void UINavigation::ShowDefeatWindow(const std::string& message) {
    // A second defeat in the same run (the player hit again, a civilian's timer after the
    // player died) would report the loss twice; a defeat after the win has been paid and
    // stored would undo nothing and only cover the victory window.
    if (_defeatShown || _victoryShown) return;
    _defeatShown = true;

    if (engine::SceneObject* window = defeatWindowObj.Get()) {
        window->SetActive(true);
        if (DefeatScreenView* view = window->GetComponent<DefeatScreenView>()) view->SetMessage(message);
    }
    if (GunController* gun = GunController::Current()) gun->ZoomOut(0.0f);
    UIGamePlay* hud = UIGamePlay::Current();
    if (hud != nullptr && hud->aimDamageIndicator) {
        if (engine::SceneObject* parent = hud->aimDamageIndicator->Parent()) parent->SetActive(false);
    }
    for (const engine::Ref<CameraRotate>& rotate : _cameraRotates) {
        if (rotate) rotate->SetEnabled(false);
    }
    int percent = 0;
    if (hud != nullptr && hud->totalEnemiesOnLevel != 0) {
        const float share = static_cast<float>(hud->killedEnemiesOnLevel) / static_cast<float>(hud->totalEnemiesOnLevel);
        percent = static_cast<int>(share * 100.0f);
    }
    if (GameplayAnalytics* analytics = GameplayAnalytics::Instance()) analytics->SendLevelFinishEventTracker("lose", percent);
    if (engine::Clock::HasCurrent()) engine::Clock::Current().SetTimeScale(0.0f);
}

void UINavigation::ReloadScene() {
    // Waits for the coin count; a victory window without a coin panel has nothing to wait
    // for, and ignoring its button for ever would leave the player stuck.
    const UIMoneyReward* reward = UIMoneyReward::Current();
    if (reward != nullptr && !reward->canGoNext) return;
    if (_gameController != nullptr) _gameController->ReloadScene();
}

}  // namespace game
