#include "game/core/GameController.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/di/Injector.h"
#include "engine/time/Clock.h"
#include "game/analytics/GameplayAnalytics.h"
#include "game/core/LevelsManager.h"
#include "game/core/RootConfig.h"
#include "game/progression/SaveManager.h"
#include "game/scenes/ReloadSceneManager.h"
#include "game/ui/UINavigation.h"

namespace game {

void GameController::Inject(engine::Injector& injector) { _rootConfig = &injector.Resolve<RootConfig>(); }

void GameController::OnInstantiated() {
    if (SaveManager* save = SaveManager::Current()) _levelIndex = save->GetSaveData().currentLevel;
}

void GameController::Initialize() { WatchForVictory(); }

void GameController::WatchForVictory() {
    // The first delivery is the count at subscription time: never a victory at start-up.
    _subscriptions.Add(_enemyCount.Skip(1)
                           .Where([this](const int& count) {
                               return count == 0 && !_isSceneReloading && !_isCivilKilled && !_isPlayerKilled;
                           })
                           .Delay(2.0f)
                           .Subscribe([this](const int&) { OnVictoryDelayElapsed(); }));
}

void GameController::OnVictoryDelayElapsed() {
    // A defeat within the delay cancels the victory.
    if (_isCivilKilled || _isPlayerKilled) return;
    // A lost level stays lost, also when the defeat window was opened without a flag.
    UINavigation* navigation = UINavigation::Current();
    if (navigation != nullptr && navigation->IsDefeatShown()) return;
    const int played = LevelIndex();
    if (navigation != nullptr) {
        navigation->ShowVictoryWindow(played, "Level " + std::to_string(played + 1));
    }
    if (GameplayAnalytics* analytics = GameplayAnalytics::Instance()) analytics->SendLevelFinishEventTracker("win", 100);
    if (_replayLevel) {
        // A replayed level pays as any win does (the windows above), but the progress stays
        // where it was: the next level after it is the one the player had reached.
        _replayLevel.reset();
        return;
    }
    ++_levelIndex;
    if (SaveManager* save = SaveManager::Current()) save->SetCurrentLevel(_levelIndex);
}

bool GameController::PlayLevel(int levelIndex) {
    if (levelIndex < 0 || levelIndex > _levelIndex) return false;
    if (levelIndex == _levelIndex) {
        _replayLevel.reset();
    } else {
        _replayLevel = levelIndex;
    }
    ReloadScene();
    return true;
}

NextCopyPlan GameController::PlanNextCopy() const {
    std::vector<int> indices;
    for (int index : {LevelIndex(), _levelIndex, _levelIndex + 1}) {
        if (std::find(indices.begin(), indices.end(), index) == indices.end()) indices.push_back(index);
    }
    return LevelsManager::PlanCopyHolding(std::move(indices));
}

int GameController::StartingLevelIndex() {
    const SaveManager* save = SaveManager::Current();
    return save != nullptr ? save->GetSaveData().currentLevel : 0;
}

NextCopyPlan GameController::PlanFirstCopy(engine::World& world) {
    // A controller made already (the loading screen shown again in the same run) knows best.
    if (engine::DiContainer* project = world.GetModule<engine::Composition>().ProjectContainer()) {
        if (const IGameController* controller = project->TryResolve<IGameController>()) return controller->PlanNextCopy();
    }
    return LevelsManager::PlanCopyHolding({StartingLevelIndex()});
}

void GameController::ReloadScene() {
    _isSceneReloading = true;
    // Should a subscriber or the reloader throw, the flag must not stay up: it would
    // silence the victory pipeline for the rest of the run.
    struct ReloadingFlag {
        bool& flag;
        ~ReloadingFlag() { flag = false; }
    } reloading{_isSceneReloading};
    // A victory still inside its delay belongs to the scene being left: were it to arrive
    // after the switch, it would open over the fresh level and pay for it. The pipeline
    // starts afresh, which drops what it was holding; the reset of the count below finds
    // the flag up and is no victory either.
    _subscriptions.Clear();
    WatchForVictory();
    _onSceneReloadCommand.Raise();
    _enemyCount.SetValue(0);
    if (ReloadSceneManager* reloader = ReloadSceneManager::Current()) reloader->ReloadScene();
    if (engine::Clock::HasCurrent()) engine::Clock::Current().SetTimeScale(1.0f);
    _isCivilKilled = false;
    _isPlayerKilled = false;
}

}  // namespace game
