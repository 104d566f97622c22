#pragma once

#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"

namespace game {

/// The level-run state as the rest of the game sees it.
class IGameController {
public:
    virtual ~IGameController() = default;

    /// The number of enemies alive; agents raise and lower it.
    virtual engine::ObservableValue<int>& EnemyCount() = 0;
    /// Zero-based index of the current level (never wrapped).
    virtual int LevelIndex() const = 0;
    /// Raised when a scene reload is requested.
    virtual engine::Signal<>& OnSceneReloadCommand() = 0;
    /// A civilian was killed in this run.
    virtual bool IsCivilKilled() const = 0;
    virtual void SetIsCivilKilled(bool killed) = 0;
    /// The player was killed in this run.
    virtual bool IsPlayerKilled() const = 0;
    virtual void SetIsPlayerKilled(bool killed) = 0;
    /// Freezes the level and reloads the scene.
    virtual void ReloadScene() = 0;
};

}  // namespace game
