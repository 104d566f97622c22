#pragma once

#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "game/core/NextCopyPlan.h"

namespace game {

/// The level-run state as the rest of the game sees it.
class IGameController {
public:
    virtual ~IGameController() = default;

    /// The number of enemies alive; agents raise and lower it.
    virtual engine::ObservableValue<int>& EnemyCount() = 0;
    /// Zero-based index of the level being played (never wrapped): the progress index, or
    /// the index of a won level while it is replayed.
    virtual int LevelIndex() const = 0;
    /// Zero-based index of the next level not yet won, the one saved progress names; equal
    /// to LevelIndex() unless a won level is replayed.
    virtual int ProgressLevelIndex() const { return LevelIndex(); }
    /// True while a level already won is played again.
    virtual bool IsReplaying() const { return false; }
    /// Loads the level of index `levelIndex` by a scene reload: an index below the progress
    /// index replays that won level (saved progress stays as it is), the progress index
    /// itself plays on from the progress. Returns false, and changes nothing, for an index
    /// below 0 or beyond the progress.
    virtual bool PlayLevel(int levelIndex) = 0;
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
    /// The plan for a copy of the game scene preloaded now: the levels the next reload may
    /// ask for as things stand (see NextCopyPlan). By default the copy keeps every level.
    virtual NextCopyPlan PlanNextCopy() const { return {}; }
};

}  // namespace game
