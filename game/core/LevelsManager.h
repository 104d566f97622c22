#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/core/NextCopyPlan.h"

namespace engine {
class Camera;
struct PreparedScene;
class SceneOutline;
}

namespace game {

class IGameController;
class PlayerView;

/// Chooses one of the levels authored in the level scene from the run's level index
/// (wrapped onto the authored levels, so the game loops), activates it with its firing
/// position on the first frame, and tells the scene which camera belongs to that level.
/// Everything is computed from the controller's index on each read.
class LevelsManager : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(LevelsManager)
public:
    // --- The chosen level -------------------------------------------------------------------
    /// The first camera under the chosen firing position, active objects only; nullptr when
    /// that position (or its camera) is inactive, or the level lists are misauthored.
    engine::Camera* GetCamera() const;
    /// The first player's body under the chosen firing position, inactive objects included;
    /// nullptr when there is none or the level lists are misauthored.
    PlayerView* GetPlayerView() const;

    // --- Authored lists ----------------------------------------------------------------------
    /// One firing position per level, in level order, as authored.
    const std::vector<engine::Ref<engine::SceneObject>>& PlayerPositions() const { return _playerPositions; }
    /// One content object per level, in level order, as authored.
    const std::vector<engine::Ref<engine::SceneObject>>& Levels() const { return _levels; }

    // --- The next copy, while it is prepared -------------------------------------------------
    /// Takes out of a prepared (detached, never run) game scene every level and firing
    /// position but those of `levelIndices` (wrapped as the index is), so that its switch
    /// composes only what can be played; the lists keep their length, the entries taken out
    /// are empty. Does nothing to a scene without a LevelsManager or with misauthored lists.
    /// Touches only that scene, so it runs on the worker that prepares it.
    static void KeepOnly(engine::PreparedScene& scene, const std::vector<int>& levelIndices);
    /// The paths of the levels and firing positions that a copy holding only `levelIndices`
    /// (wrapped as the index is) goes without, read from the selector's authored lists in the
    /// scene file's outline, so that they are never built; none when the outline has no
    /// selector or its lists are misauthored.
    static std::vector<std::string> PathsLeftOutFor(const engine::SceneOutline& outline, const std::vector<int>& levelIndices);
    /// The plan of a copy of the game scene that holds `levelIndices` (not wrapped) and no other
    /// level: the others are left out of its build (PathsLeftOutFor), and a last step takes out
    /// any that the outline could not name (KeepOnly).
    static NextCopyPlan PlanCopyHolding(std::vector<int> levelIndices);

    // --- Wiring ----------------------------------------------------------------------------
    /// The editor fields' names, as authored.
    static constexpr const char* PlayerPositionsField = "_playerPositions";
    static constexpr const char* LevelsField = "_levels";
    /// Takes the level-run controller from the container.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<LevelsManager>& f) {
        f.Field(PlayerPositionsField, &LevelsManager::_playerPositions).Field(LevelsField, &LevelsManager::_levels);
    }

protected:
    void OnStart() override;

private:
    /// The controller's level index wrapped onto `_levels`, or -1 when the lists cannot
    /// hold it (no levels, or fewer player positions than levels).
    int LevelIndex() const;
    engine::SceneObject* Level() const;
    engine::SceneObject* PlayerPosition() const;

    std::vector<engine::Ref<engine::SceneObject>> _playerPositions;
    std::vector<engine::Ref<engine::SceneObject>> _levels;
    IGameController* _gameController = nullptr;
};

}  // namespace game
