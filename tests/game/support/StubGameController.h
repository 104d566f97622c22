#pragma once

#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "game/core/IGameController.h"

namespace gametest {

/// A level-run controller that only holds values; the test sets the level index and can
/// raise the reload signal itself (ReloadScene raises it too).
class StubGameController final : public game::IGameController {
public:
    engine::ObservableValue<int>& EnemyCount() override { return _enemyCount; }
    int LevelIndex() const override { return levelIndex; }
    engine::Signal<>& OnSceneReloadCommand() override { return reload; }
    bool IsCivilKilled() const override { return false; }
    void SetIsCivilKilled(bool) override {}
    bool IsPlayerKilled() const override { return false; }
    void SetIsPlayerKilled(bool) override {}
    void ReloadScene() override { reload.Raise(); }
    bool PlayLevel(int index) override {
        levelIndex = index;
        ReloadScene();
        return true;
    }

    int levelIndex = 0;       ///< what LevelIndex() reports
    engine::Signal<> reload;  ///< the reload signal

private:
    engine::ObservableValue<int> _enemyCount{0};
};

}  // namespace gametest
