#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <chrono>

#include "app/FrameTimes.h"
#include "app/SceneLookup.h"
#include "game/core/EGunState.h"
#include "engine/math/Vector.h"
#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class Button;
class InputMapper;
class Scene;
class SceneObject;
class World;
}  // namespace engine

namespace game {
class AgentView;
class CameraRotate;
class CameraZoom;
class GunController;
class IGameController;
class UINavigation;
}  // namespace game

namespace app {

/// A player made of code, for `--autoplay N`: it plays N levels in a row from the saved
/// progress through the same touch input a person uses, and reports how each went.
///
/// It only looks and touches. It reads what a player could see (the main camera, where the
/// scene's figures stand and whether they are still up, what lies under the crosshair, which
/// window is open) and answers with fingers on the screen through the InputMapper: a drag on
/// the look area to bring the nearest enemy near the middle of the view, a thumb held on the
/// fire button to raise the scope, a slide of that thumb for the fine aim, and the release to
/// fire. It holds its fire while a civilian or a wall is under the crosshair, waits out the
/// reload, and goes through the victory and defeat windows (and the new-rifle window) by
/// pressing their buttons. It calls no game operation.
class Autoplay {
public:
    /// How one level ended.
    struct LevelResult {
        int levelIndex = 0;        ///< zero-based index of the level played
        std::string result;        ///< "win", "lose" or "timeout"
        double gameSeconds = 0.0;  ///< scaled game time from the level's start to its window
        int shots = 0;             ///< rifle shots fired
        int hits = 0;              ///< shots that struck a figure
        int coinsAfter = 0;        ///< the coin balance once the level was over
    };

    /// Longest a level may take before the bot gives up on the run, seconds of game time.
    static constexpr double LevelTimeoutSeconds = 240.0;

    /// Plays `levels` levels in `world`, touching through `input`; one line per level and a
    /// summary go to `out`.
    Autoplay(engine::World& world, engine::InputMapper& input, int levels, std::FILE* out = stdout);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    /// Looks at the scene and moves the fingers; call once a frame before World::Step with the
    /// frame's scaled time.
    void BeforeStep(double frameSeconds);
    /// True once every level asked for has ended (or one timed out).
    bool Finished() const { return _finished; }
    /// The levels played so far.
    const std::vector<LevelResult>& Results() const { return _results; }
    /// The main thread's frames so far: each one the wall time from one BeforeStep to the next.
    const FrameTimes& Frames() const { return _frames; }
    /// Writes the summary line (wins, losses, shots, hits, coins, the median and worst frame)
    /// to the output.
    void PrintSummary() const;

private:
    /// The level-run controller, once the project's composition holds it.
    const game::IGameController* GameController() const;
    enum class Phase { WaitForLevel, Look, Raise, Aim, Recover, Window };

    struct Target {
        game::AgentView* agent = nullptr;
        engine::Vector3 point{0.0f};
    };

    void StartLevel(game::UINavigation& navigation);
    void EndLevel(const char* result);
    void Play(double frameSeconds);
    // The parts of a frame of play (Play runs them).
    void FollowGun(game::GunController& gun);
    void Enter(Phase phase);
    void LookStep(game::EGunState state);
    void DragLookArea(const engine::Vector2& error);
    void RaiseStep(game::EGunState state);
    void AimStep(game::EGunState state);
    void SlideAim(const engine::Vector2& error);
    void HandleWindows();
    std::optional<Target> ChooseTarget() const;
    bool AimPoint(game::AgentView& agent, engine::Vector3& point) const;
    bool InSight(game::AgentView& agent, const engine::Vector3& point) const;
    game::AgentView* UnderCrosshair(bool& blocked) const;
    engine::Vector2 AngleErrors(const engine::Vector3& point) const;
    void LearnGain(const engine::Vector2& error, float& degreesPerPixel);
    bool Press(engine::Button* button);
    void LiftAll();
    void FingerDown(int finger, const engine::Vector2& at);
    void FingerMove(int finger, const engine::Vector2& to);
    void FingerUp(int finger);
    std::optional<engine::Vector2> LookAreaPoint() const;
    std::optional<engine::Vector2> FireButtonCentre() const;

    engine::World& _world;
    engine::InputMapper& _input;
    int _levelsWanted;
    std::FILE* _out;

    std::vector<LevelResult> _results;
    bool _finished = false;

    // Wall time of each pass of the frame loop, measured between BeforeSteps.
    FrameTimes _frames;
    std::chrono::steady_clock::time_point _lastBeforeStep{};
    bool _timing = false;
    int _timedLevel = 0;

    // The level being played.
    game::UINavigation* _navigation = nullptr;
    game::GunController* _gun = nullptr;
    engine::SubscriptionBag _gunSubscriptions;
    LevelResult _current;
    bool _levelOver = false;
    Phase _phase = Phase::WaitForLevel;
    double _phaseSeconds = 0.0;
    game::AgentView* _target = nullptr;
    double _pressCooldown = 0.0;

    // Fingers: 0 drags the look area, 1 holds the fire button, 2 presses window buttons.
    struct Finger {
        bool down = false;
        engine::Vector2 position{0.0f};
    };
    Finger _fingers[3];
    /// Degrees the view turns per pixel of drag, learnt from what each drag did, with the
    /// scope down and up.
    float _degreesPerPixel = 0.1f;
    float _zoomedDegreesPerPixel = 0.03f;
    engine::Vector2 _lastStep{0.0f};
    engine::Vector2 _lastError{0.0f};

    // What the bot looks up in the scene every frame: found once a scene, kept from frame to frame.
    mutable SceneLookup<game::AgentView> _agents{64};
    mutable SceneLookup<game::CameraRotate> _rotates{8};
    mutable SceneLookup<game::CameraZoom> _zooms{8};
};

}  // namespace app
