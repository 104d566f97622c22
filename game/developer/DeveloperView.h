#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "game/core/EAgentState.h"
#include "game/core/EWeapon.h"

namespace engine {
class World;
}  // namespace engine

namespace game {

class AgentView;
class GameController;
class LevelsManager;

/// One figure of the running level as a developer sees it.
struct DeveloperAgent {
    int number = 0;              ///< in the order the figures were first seen in the scene, from 0
    std::string name;            ///< the figure's object name
    bool civil = false;          ///< a civilian (else an enemy)
    EAgentState state = EAgentState::None;  ///< its behaviour's state
    int health = 0;              ///< hit points left (may be below 0)
    int startHealth = 0;         ///< hit points it started the level with
    engine::Vector3 position{0.0f};  ///< where it stands, world units
    std::optional<engine::Vector3> destination;  ///< where it runs to once alerted, if anywhere
    std::vector<engine::Vector3> path;           ///< its route there on the navigation mesh (see SetRoutes)
    double secondsInState = 0.0; ///< scaled seconds since it entered `state`
    bool underCrosshair = false; ///< the line of sight through the view's centre strikes it first
};

/// The level being played, as a developer sees it.
struct DeveloperLevel {
    bool inGame = false;     ///< the game scene is active (not the loading screen)
    std::string name;        ///< the chosen level's object name ("Level 1 - Village street")
    int levelIndex = 0;      ///< the level-run index (from 0, not wrapped: grows with every win)
    int chosen = -1;         ///< the authored level it selects (from 0), -1 when none
    int enemyCount = 0;      ///< enemies still alive
    std::vector<std::string> levelNames;  ///< every authored level, in order
};

/// The saved progress, as a developer sees it.
struct DeveloperProgress {
    bool present = false;   ///< a saved-progress holder exists
    int coins = 0;          ///< coin balance
    int currentLevel = 0;   ///< the saved level index (from 0)
    EWeapon currentWeapon = EWeapon::None;  ///< the rifle in use
    std::vector<EWeapon> unlocked;          ///< the rifles owned, in the order they were unlocked
};

/// What the developer overlay reads of the game, and the few things it may ask of it: the
/// level and its figures, the saved progress, reloading into a level or from changed files.
/// It reads the game through its singletons and its application-wide context, so the app
/// draws it without seeing the game's classes; it draws nothing itself.
class DeveloperView {
public:
    explicit DeveloperView(engine::World& world);

    /// Reads the game anew; call after each world step.
    void Refresh();
    /// Whether Refresh works out each figure's route to its destination (off by default: it
    /// is a path search a figure, for the navigation layer only).
    void SetRoutes(bool on) { _routes = on; }

    // --- What it read -------------------------------------------------------------------
    const DeveloperLevel& Level() const { return _level; }
    const std::vector<DeveloperAgent>& Agents() const { return _agents; }
    const DeveloperProgress& Progress() const { return _progress; }
    /// The look angles (Euler degrees) of the chosen level's camera pivot, if it has one.
    std::optional<engine::Vector3> LookAngles() const;

    // --- What it may ask ------------------------------------------------------------------
    /// Reloads the scene into authored level `index` (from 0), as the game's own reload does
    /// (behind the fade, the run's counts reset). False when no game scene is running.
    bool ReloadIntoLevel(int index);
    /// Reloads the scene from the files as they are now, into the same level, and turns the
    /// new copy's camera to where this one looks once it starts. False when no game scene is
    /// running. The files should have been checked first: a scene that fails to build ends
    /// like any failed load.
    bool ReloadFromFiles();
    /// True from a reload asked for here until the new copy has started (and, after
    /// ReloadFromFiles, looks where the old one did).
    bool ReloadPending() const { return _pendingLook.has_value() || _reloadRequested; }
    /// Sets the saved coin balance (stored at once).
    void SetCoins(int coins);
    /// Sets the saved level index (stored at once; the next reload does not read it, the
    /// next start does).
    void SetSavedLevel(int index);
    /// Unlocks `rifle` in the saved progress (stored at once).
    void UnlockRifle(EWeapon rifle);

private:
    struct Seen {
        const AgentView* view = nullptr;
        int number = 0;
        EAgentState state = EAgentState::None;
        double since = 0.0;
    };
    GameController* Controller() const;
    LevelsManager* Levels() const;
    void ReadLevel();
    std::vector<std::string> AuthoredLevelNames(std::size_t count) const;
    void ReadAgents();
    void ReadProgress();
    void ApplyPendingLook();

    engine::World& _world;
    DeveloperLevel _level;
    std::vector<DeveloperAgent> _agents;
    DeveloperProgress _progress;
    std::vector<Seen> _seen;
    /// The scene's level selection and figures, looked for again now and then (looking
    /// walks the whole scene).
    engine::Ref<LevelsManager> _levelsManager;
    std::vector<engine::Ref<AgentView>> _views;
    int _framesSinceSearch = 0;
    void Search();
    std::uint64_t _sceneSerial = 0;
    std::optional<engine::Vector3> _pendingLook;
    bool _reloadRequested = false;
    std::uint64_t _reloadFromSerial = 0;
    int _framesInNewScene = 0;
    bool _routes = false;
};

}  // namespace game
