#pragma once

#include <optional>

#include "engine/di/IInitializable.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriptionBag.h"
#include "game/core/IGameController.h"

namespace engine {
class World;
}

namespace game {

struct RootConfig;

/// The state of the current run of a level, and the judge of victory: the level is won two
/// seconds (scaled time) after the enemy count drops to 0, unless a civilian or the player
/// was killed by then. One instance lives for the whole application run, in the
/// application-wide context, so it reaches scene objects only through their singletons.
class GameController final : public IGameController, public engine::IInitializable, public engine::IInjectable {
public:
    // --- Level-run state (see IGameController) ----------------------------------------------
    engine::ObservableValue<int>& EnemyCount() override { return _enemyCount; }
    int LevelIndex() const override { return _replayLevel.value_or(_levelIndex); }
    int ProgressLevelIndex() const override { return _levelIndex; }
    bool IsReplaying() const override { return _replayLevel.has_value(); }
    bool PlayLevel(int levelIndex) override;
    engine::Signal<>& OnSceneReloadCommand() override { return _onSceneReloadCommand; }
    bool IsCivilKilled() const override { return _isCivilKilled; }
    void SetIsCivilKilled(bool killed) override { _isCivilKilled = killed; }
    bool IsPlayerKilled() const override { return _isPlayerKilled; }
    void SetIsPlayerKilled(bool killed) override { _isPlayerKilled = killed; }
    /// Resets the run (enemy count, defeat flags, time scale) and reloads the level scene.
    void ReloadScene() override;
    /// Makes `index` (from 0, not wrapped) the level the next reload builds, without saving
    /// it: the developer's level picker sets it and then reloads.
    void SetLevelIndex(int index) { _levelIndex = index; }
    /// Keeps the levels a reload can reach from here without the level list: this level again
    /// (a retry), the next one (a win), and the progress level (a replayed level won).
    NextCopyPlan PlanNextCopy() const override;
    /// The level a run starts with, the one OnInstantiated takes: the saved level when a
    /// saved-progress holder exists, else 0.
    static int StartingLevelIndex();
    /// The plan of the copy of the game scene that the loading screen prepares in `world`,
    /// before any controller exists: it holds the level the run starts with and no other.
    /// Should the world's application-wide context hold a controller already, its own plan.
    static NextCopyPlan PlanFirstCopy(engine::World& world);

    // --- Container steps --------------------------------------------------------------------
    /// Takes the level index from saved progress, when a saved-progress holder exists.
    void OnInstantiated();
    /// Builds the victory pipeline on the enemy count; each reload builds it anew.
    void Initialize() override;
    /// Takes the tuning asset from the container.
    void Inject(engine::Injector& injector) override;

private:
    /// Subscribes the victory pipeline (skip the current count, let 0 through with no
    /// defeat, wait 2 s); made again by every reload so no delay outlives its scene.
    void WatchForVictory();
    void OnVictoryDelayElapsed();

    engine::ObservableValue<int> _enemyCount{0};
    int _levelIndex = 0;
    // The won level being played again, if any. Never stored: the saved index keeps naming
    // the next new level, and a game started afresh plays on from there.
    std::optional<int> _replayLevel;
    engine::Signal<> _onSceneReloadCommand;
    bool _isCivilKilled = false;
    bool _isPlayerKilled = false;
    bool _isSceneReloading = false;
    const RootConfig* _rootConfig = nullptr;
    engine::SubscriptionBag _subscriptions;
};

}  // namespace game
