/*
 * Maps the run's unbounded level index onto the authored lists of levels and firing positions, and
 * trims a preloaded scene copy to the levels a reload may need. The lookups share LevelIndex(), so
 * level, position, camera and player view come from the same list slot, which OnStart switches on.
 * PlanCopyHolding packs a set of indices into two callbacks: one names unwanted paths from a scene
 * outline, the other discards unwanted objects from a prepared scene. Both wrap indices as the
 * lookups do, so a planned index finds its slot kept.
 */
#include "game/core/LevelsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/di/Injector.h"
#include "engine/render/Camera.h"
#include "engine/scene/PreparedScene.h"
#include "engine/scene/SceneOutline.h"
#include "game/core/IGameController.h"
#include "game/player/PlayerView.h"

namespace game {

void LevelsManager::Inject(engine::Injector& injector) { _gameController = &injector.Resolve<IGameController>(); }

int LevelsManager::LevelIndex() const {
    const int count = static_cast<int>(_levels.size());
    // Misauthored lists would index out of range; they select nothing instead.
    if (count == 0 || static_cast<int>(_playerPositions.size()) < count) return -1;
    const int index = _gameController != nullptr ? _gameController->LevelIndex() : 0;
    // The remainder keeps the sign of the index, hence the correction below: with 5 levels, 7
    // gives 2, while -1 gives -1 and then 4.
    const int wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

engine::SceneObject* LevelsManager::Level() const {
    const int index = LevelIndex();
    return index < 0 ? nullptr : _levels[static_cast<std::size_t>(index)].Get();
}

engine::SceneObject* LevelsManager::PlayerPosition() const {
    const int index = LevelIndex();
    return index < 0 ? nullptr : _playerPositions[static_cast<std::size_t>(index)].Get();
}

// Relies on the position being active already, which ChosenLevelInstaller sees to before the scene
// is composed; null when nothing is selected.
engine::Camera* LevelsManager::GetCamera() const {
    engine::SceneObject* position = PlayerPosition();
    return position != nullptr ? position->GetComponentInChildren<engine::Camera>(false) : nullptr;
}

PlayerView* LevelsManager::GetPlayerView() const {
    engine::SceneObject* position = PlayerPosition();
    return position != nullptr ? position->GetComponentInChildren<PlayerView>(true) : nullptr;
}

void LevelsManager::KeepOnly(engine::PreparedScene& scene, const std::vector<int>& levelIndices) {
    LevelsManager* levels = nullptr;
    for (const auto& root : scene.roots) {
        if ((levels = root->GetComponentInChildren<LevelsManager>(true)) != nullptr) break;
    }
    if (levels == nullptr) return;
    const int count = static_cast<int>(levels->_levels.size());
    if (count == 0 || static_cast<int>(levels->_playerPositions.size()) < count) return;
    // Sized by the positions, which may outnumber the levels. Surplus ones are never marked and so
    // go too: with 3 levels and 4 positions, index 4 keeps slot 1 and position 3 is dropped.
    std::vector<bool> kept(levels->_playerPositions.size(), false);
    for (int index : levelIndices) kept[static_cast<std::size_t>(((index % count) + count) % count)] = true;
    for (const auto* list : {&levels->_levels, &levels->_playerPositions}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (kept[i]) continue;
            if (engine::SceneObject* other = (*list)[i].Get()) scene.Discard(*other);
        }
    }
}

std::vector<std::string> LevelsManager::PathsLeftOutFor(const engine::SceneOutline& outline,
                                                       const std::vector<int>& levelIndices) {
    const std::string& type = StaticType().Name();
    const std::vector<std::string> levels = outline.ReferencePaths(type, LevelsField);
    const std::vector<std::string> positions = outline.ReferencePaths(type, PlayerPositionsField);
    const int count = static_cast<int>(levels.size());
    // The same refusal as KeepOnly's (and the selector's own): misauthored lists keep everything.
    if (count == 0 || static_cast<int>(positions.size()) < count) return {};
    std::vector<bool> kept(positions.size(), false);
    for (int index : levelIndices) kept[static_cast<std::size_t>(((index % count) + count) % count)] = true;
    std::vector<std::string> paths;
    for (const auto* list : {&levels, &positions}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            // An unset reference has an empty path; it still holds its slot, so later indices line
            // up.
            if (!kept[i] && !(*list)[i].empty()) paths.push_back((*list)[i]);
        }
    }
    return paths;
}

NextCopyPlan LevelsManager::PlanCopyHolding(std::vector<int> levelIndices) {
    NextCopyPlan plan;
    plan.levelIndices = std::move(levelIndices);
    // Each callback captures its own copy, taken from the plan because the parameter has been
    // moved from, and so does not depend on the plan's lifetime.
    plan.leaveOut = [levels = plan.levelIndices](const engine::SceneOutline& outline) {
        return PathsLeftOutFor(outline, levels);
    };
    plan.step = [levels = plan.levelIndices](engine::PreparedScene& scene) { KeepOnly(scene, levels); };
    return plan;
}

void LevelsManager::OnStart() {
    if (LevelIndex() < 0) {
        engine::Log::Error(Describe() + ": needs at least one level and a player position for each level");
        return;
    }
    // Without a camera only the lift is skipped; the position and level are still activated.
    if (engine::Camera* camera = GetCamera()) {
        engine::Transform& transform = camera->GetTransform();
        engine::Vector3 position = transform.Position();
        position.y += 2.2f;
        transform.SetPosition(position);
    }
    if (engine::SceneObject* position = PlayerPosition()) position->SetActive(true);
    if (engine::SceneObject* level = Level()) level->SetActive(true);
}

}  // namespace game
