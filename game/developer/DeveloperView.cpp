/*
 * Copies the running level, its figures and the saved progress into plain structs, and carries out
 * the few changes that may be asked for. Refresh drives it: it works out which scene is active,
 * looks for the level selection and the figures when due, fills the three structs, and finally
 * completes a reload asked for earlier. The requests rely on what the last Refresh found, such as
 * whether the game scene is active. A reload spans several refreshes: the request notes the
 * scene's serial, and a later Refresh sees a different serial and finishes the job.
 */
#include "game/developer/DeveloperView.h"

#include <algorithm>
#include <exception>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "game/agents/AgentView.h"
#include "game/core/GameController.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"
#include "game/progression/SaveManager.h"
#include "game/scenes/LoaderManager.h"
#include "game/scenes/ReloadSceneManager.h"

namespace game {

namespace {

/// How far the line of sight through the view's centre looks for a figure, world units.
constexpr float CrosshairReach = 1000.0f;

// The transform that carries the look angles is the camera's parent, not the camera's own; null
// without a camera, so callers can pass a missing one straight in.
engine::Transform* PivotOf(engine::Camera* camera) {
    return camera != nullptr ? camera->GetTransform().Parent() : nullptr;
}

}  // namespace

DeveloperView::DeveloperView(engine::World& world) : _world(world) {}

// Resolves the interface from the application-wide container, then casts down to the concrete
// class. Null when there is no such container or the bound object is not a GameController, so
// callers check it.
GameController* DeveloperView::Controller() const {
    engine::DiContainer* project = _world.GetModule<engine::Composition>().ProjectContainer();
    if (project == nullptr) return nullptr;
    return dynamic_cast<GameController*>(project->TryResolve<IGameController>());
}

// Gated on the game scene being active at the last Refresh, so callers need one null check for
// both "not in the game" and "no level selection found".
LevelsManager* DeveloperView::Levels() const { return _level.inGame ? _levelsManager.Get() : nullptr; }

// Empties the old results before testing for the game scene, so nothing found in an earlier scene
// lingers outside it. Resetting the counter here puts the next periodic search 60 refreshes later.
void DeveloperView::Search() {
    _framesSinceSearch = 0;
    _levelsManager = nullptr;
    _views.clear();
    if (!_level.inGame) return;
    std::vector<LevelsManager*> found = _world.ActiveScene().FindAll<LevelsManager>(true);
    if (!found.empty()) _levelsManager = found.front();
    for (AgentView* view : _world.ActiveScene().FindAll<AgentView>(true)) _views.emplace_back(view);
}

// The order matters: the scene state decides whether Search looks at all, the reads use what
// Search found, and the pending look comes last because it needs the new scene's level selection.
void DeveloperView::Refresh() {
    _level.inGame = _world.HasActiveScene() && _world.ActiveScene().BuildIndex() == LoaderManager::GameSceneBuildIndex;
    const std::uint64_t serial = _world.HasActiveScene() ? _world.ActiveScene().Serial() : 0;
    if (serial != _sceneSerial) {
        _sceneSerial = serial;
        // Figures are remembered by raw address, and a new scene may reuse one; without this a new
        // figure could inherit an old number and state timer.
        _seen.clear();
        // Emptying the names makes ReadLevel fetch them again, so names edited in the scene file
        // show after a reload.
        _level.levelNames.clear();
        _framesInNewScene = 0;
    } else {
        ++_framesInNewScene;
    }
    // Figures are made with the scene and never leave it before it goes; a search a second
    // catches what a level's first frames may add.
    if (++_framesSinceSearch >= 60 || _framesInNewScene <= 1) Search();
    ReadLevel();
    ReadAgents();
    ReadProgress();
    ApplyPendingLook();
}

void DeveloperView::ReadLevel() {
    GameController* controller = Controller();
    _level.levelIndex = controller != nullptr ? controller->LevelIndex() : 0;
    _level.enemyCount = controller != nullptr ? controller->EnemyCount().Value() : 0;
    _level.name.clear();
    _level.chosen = -1;
    LevelsManager* levels = Levels();
    if (levels == nullptr) {
        _level.levelNames.clear();
        return;
    }
    const auto& authored = levels->Levels();
    // Reading and parsing the scene file is costly, so it happens when the count differs, as it
    // does after a scene change, and not on each refresh.
    if (_level.levelNames.size() != authored.size()) _level.levelNames = AuthoredLevelNames(authored.size());
    // A level present in this copy gives its live object name; an empty entry keeps the name read
    // from the file.
    for (std::size_t i = 0; i < authored.size(); ++i) {
        if (const engine::SceneObject* object = authored[i].Get()) _level.levelNames[i] = object->Name();
    }
    // The authored level the run index selects, as the level selection wraps it.
    const int count = static_cast<int>(_level.levelNames.size());
    // The remainder of a negative index is negative in C++, hence the second wrap: with 5 levels,
    // index 7 gives 2 and index -1 gives 4. The zero test avoids dividing by zero.
    _level.chosen = count == 0 ? -1 : ((_level.levelIndex % count) + count) % count;
    if (_level.chosen >= 0 && _level.chosen < static_cast<int>(_level.levelNames.size())) {
        _level.name = _level.levelNames[static_cast<std::size_t>(_level.chosen)];
    }
}

// Returns exactly `count` names whatever the file holds; entries that cannot be read, or are not
// strings, get a numbered name.
std::vector<std::string> DeveloperView::AuthoredLevelNames(std::size_t count) const {
    // The levels not chosen are not built until they are played; their names come from the
    // level selection's list in the scene file (the last name of each path).
    std::vector<std::string> names(count);
    try {
        auto& scenes = _world.GetModule<engine::SceneManager>();
        const std::string& file = scenes.BuildList().at(static_cast<std::size_t>(LoaderManager::GameSceneBuildIndex)).file;
        const nlohmann::json scene = scenes.Content().ReadJson(file);
        // Searches depth first, an object's components before its children, and stops at the first
        // match. The function captures itself by reference to recurse, and the pointer it returns
        // points into `scene`, which must outlive it.
        const std::function<const nlohmann::json*(const nlohmann::json&)> find =
            [&find](const nlohmann::json& objects) -> const nlohmann::json* {
            if (!objects.is_array()) return nullptr;
            for (const nlohmann::json& object : objects) {
                if (!object.is_object()) continue;
                if (auto components = object.find("components"); components != object.end() && components->is_array()) {
                    for (const nlohmann::json& component : *components) {
                        if (component.is_object() && component.value("type", std::string()) == "LevelsManager") return &component;
                    }
                }
                if (auto children = object.find("children"); children != object.end()) {
                    if (const nlohmann::json* found = find(*children)) return found;
                }
            }
            return nullptr;
        };
        auto objects = scene.find("objects");
        if (const nlohmann::json* manager = objects != scene.end() ? find(*objects) : nullptr) {
            const nlohmann::json paths = manager->value("fields", nlohmann::json::object()).value("_levels", nlohmann::json::array());
            for (std::size_t i = 0; i < count && i < paths.size(); ++i) {
                if (!paths[i].is_string()) continue;
                const std::string path = paths[i];
                // "Levels/Village" gives "Village". A path without a slash stays whole, because
                // npos + 1 wraps round to 0.
                names[i] = path.substr(path.find_last_of('/') + 1);
            }
        }
    } catch (const std::exception&) {
        // A file that cannot be read now leaves the numbers below.
    }
    // Numbers shown count from 1, so an unnamed entry at index 2 becomes "Level 3".
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i].empty()) names[i] = "Level " + std::to_string(i + 1);
    }
    return names;
}

// Rebuilds the list on each refresh; what must last between refreshes, a figure's number and the
// time its state began, is kept in `_seen`.
void DeveloperView::ReadAgents() {
    _agents.clear();
    if (!_level.inGame) return;
    const double now = _world.GetClock().Time();
    // The figure the line of sight through the view's centre strikes first, if any.
    const AgentView* aimed = nullptr;
    LevelsManager* levels = Levels();
    if (engine::Camera* camera = levels != nullptr ? levels->GetCamera() : nullptr) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(camera->ViewportPointToRay(engine::Vector2{0.5f, 0.5f}), hit, CrosshairReach) &&
            hit.collider != nullptr) {
            // The collider struck may belong to a part below the figure, so the view is sought up
            // the hierarchy. Scenery in front gives null, and then no figure is marked.
            aimed = hit.collider->Owner().GetComponentInParent<AgentView>(true);
        }
    }
    const engine::NavigationWorld* navigation = _world.FindModule<engine::NavigationWorld>();
    for (const engine::Ref<AgentView>& ref : _views) {
        AgentView* view = ref.Get();
        if (view == nullptr) continue;
        auto seen = std::find_if(_seen.begin(), _seen.end(), [view](const Seen& s) { return s.view == view; });
        if (seen == _seen.end()) {
            // The number is the size before insertion, so the first figure gets 0 and the second
            // 1. The iterator is taken again afterwards because push_back may have moved the
            // elements.
            _seen.push_back({view, static_cast<int>(_seen.size()), view->lastState, now});
            seen = _seen.end() - 1;
        } else if (seen->state != view->lastState) {
            // The timer restarts when the change is noticed: a state first seen at 12.0 reads 2.5
            // seconds at 14.5.
            seen->state = view->lastState;
            seen->since = now;
        }
        DeveloperAgent agent;
        agent.number = seen->number;
        agent.name = view->Owner().Name();
        agent.civil = view->IsCivil();
        agent.state = view->lastState;
        agent.health = view->currentHealth;
        agent.startHealth = view->startHealth;
        agent.position = view->Position();
        agent.destination = view->DestinationPoint();
        // A path search is run just for living, active figures with somewhere to go, and once the
        // mesh is built; otherwise the path stays empty.
        if (_routes && agent.destination && navigation != nullptr && navigation->IsBuilt() && !view->IsDead() &&
            view->Owner().ActiveInHierarchy()) {
            agent.path = navigation->CalculatePath(agent.position, *agent.destination);
        }
        agent.secondsInState = now - seen->since;
        agent.underCrosshair = view == aimed;
        _agents.push_back(std::move(agent));
    }
    // The order in which a search finds figures need not match their numbers, so sorting keeps
    // each row in place.
    std::sort(_agents.begin(), _agents.end(),
              [](const DeveloperAgent& a, const DeveloperAgent& b) { return a.number < b.number; });
}

// Without a progress holder just `present` changes and the other values stay as last read, so
// readers must test `present` first.
void DeveloperView::ReadProgress() {
    const SaveManager* save = SaveManager::Current();
    _progress.present = save != nullptr;
    if (save == nullptr) return;
    const SaveManager::SaveData& data = save->GetSaveData();
    _progress.coins = data.coins;
    _progress.currentLevel = data.currentLevel;
    _progress.currentWeapon = data.currentWeapon;
    _progress.unlocked = data.unlockedWeapons;
}

std::optional<engine::Vector3> DeveloperView::LookAngles() const {
    LevelsManager* levels = Levels();
    engine::Transform* pivot = PivotOf(levels != nullptr ? levels->GetCamera() : nullptr);
    if (pivot == nullptr) return std::nullopt;
    return pivot->EulerAngles();
}

void DeveloperView::ApplyPendingLook() {
    // The serial differs once the old scene is gone, but another scene may come between, so the
    // game scene must also be active.
    if (!_reloadRequested || _sceneSerial == _reloadFromSerial || !_level.inGame) return;
    // The new copy chose its level and noted its camera's start on its first frame; the look
    // is turned after that, so its look limits stay the level's own.
    if (_framesInNewScene < 1) return;
    if (_pendingLook) {
        LevelsManager* levels = Levels();
        if (engine::Transform* pivot = PivotOf(levels != nullptr ? levels->GetCamera() : nullptr)) {
            pivot->SetEulerAngles(*_pendingLook);
        }
    }
    // Both are cleared even when there was no look to restore or no pivot to turn, so
    // ReloadPending cannot stay true for want of a camera.
    _pendingLook.reset();
    _reloadRequested = false;
}

// The index is stored in the controller before the reload, since the level selection works out its
// level from there. Negative values become 0.
bool DeveloperView::ReloadIntoLevel(int index) {
    GameController* controller = Controller();
    if (controller == nullptr || ReloadSceneManager::Current() == nullptr || !_level.inGame) return false;
    controller->SetLevelIndex(std::max(0, index));
    // The new level's camera looks where that level starts.
    _pendingLook.reset();
    _reloadRequested = true;
    _reloadFromSerial = _sceneSerial;
    controller->ReloadScene();
    return true;
}

// Replaces the held-back copy with one loaded from the current files, then reloads through the
// controller as usual. The level index is left alone, so the same level is selected.
bool DeveloperView::ReloadFromFiles() {
    GameController* controller = Controller();
    ReloadSceneManager* reloader = ReloadSceneManager::Current();
    if (controller == nullptr || reloader == nullptr || !_level.inGame) return false;
    // The copy held back since this one started was built from the files as they were.
    auto& scenes = _world.GetModule<engine::SceneManager>();
    if (reloader->preloadingNextScene) scenes.Abandon(reloader->preloadingNextScene);
    reloader->preloadingNextScene = scenes.LoadSceneAsync(_world.ActiveScene().Name());
    // The fresh load must not activate on its own as soon as it is ready.
    reloader->preloadingNextScene->SetAllowSceneActivation(false);
    // Taken before the reload begins, while the old camera still exists; it stays empty if there
    // is no pivot.
    _pendingLook = LookAngles();
    _reloadRequested = true;
    _reloadFromSerial = _sceneSerial;
    controller->ReloadScene();
    return true;
}

// The balance is changed through AddCoins, so the difference is passed: from 120 to 50 adds -70.
// Does nothing without a progress holder.
void DeveloperView::SetCoins(int coins) {
    if (SaveManager* save = SaveManager::Current()) save->AddCoins(coins - save->GetSaveData().coins);
}

void DeveloperView::SetSavedLevel(int index) {
    if (SaveManager* save = SaveManager::Current()) save->SetCurrentLevel(std::max(0, index));
}

void DeveloperView::UnlockRifle(EWeapon rifle) {
    if (SaveManager* save = SaveManager::Current()) save->UnlockWeapon(rifle);
}

}  // namespace game
