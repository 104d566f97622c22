#include "app/Autoplay.h"

#include "app/Aiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/math/Angles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"
#include "game/agents/AgentView.h"
#include "game/core/EGunState.h"
#include "game/core/IGameController.h"
#include "game/gun/CameraRotate.h"
#include "game/gun/CameraZoom.h"
#include "game/gun/GunController.h"
#include "game/progression/SaveManager.h"
#include "game/progression/UIGetWeaponProgress.h"
#include "game/ui/UINavigation.h"

namespace app {

namespace {

// Finger ids the bot touches with (the platform's own ids, mapped to pointers by InputMapper).
constexpr std::int64_t FingerIds[] = {9100, 9101, 9102};
// These index both FingerIds and _fingers, so the two arrays must keep the same order and length.
constexpr int LookFinger = 0;
constexpr int FireFinger = 1;
constexpr int ButtonFinger = 2;

// How far the view may be off the target, degrees, before the scope goes up.
constexpr float RaiseWithin = 2.0f;
// Largest drag of one frame, pixels: a thumb moves fast, but not across the screen at once.
constexpr float MaxDragPerFrame = 90.0f;
// What a shot can reach, world units (the rifle's range).
constexpr float SightRange = 150.0f;
// Game time the bot gives the scope to come up, and a held aim to find its target, seconds.
constexpr double RaiseTimeout = 2.0;
constexpr double AimTimeout = 5.0;
// Game time between presses on a window's buttons, seconds.
constexpr double PressInterval = 0.25;

// The layers that both sight rays test. A figure or wall with no collider on one of them goes
// unnoticed by InSight and UnderCrosshair alike.
int SightMask() { return engine::PhysicsLayers::GetMask({"Default", "Building"}); }

// A figure whose object is switched off counts as gone even when it was not marked dead.
bool Alive(const game::AgentView& agent) { return !agent.isDead && agent.Owner().ActiveInHierarchy(); }

engine::Vector2 Centre(const engine::PixelRect& rect) { return (rect.min + rect.max) * 0.5f; }

float Area(const engine::PixelRect& rect) {
    // Both sides are clamped before multiplying: an inverted rectangle of -10 by -20 would
    // otherwise give 200 and look like a real widget, where here it gives 0.
    const engine::Vector2 size = rect.max - rect.min;
    return std::max(0.0f, size.x) * std::max(0.0f, size.y);
}

/// True when `object` is `ancestor` or lies under it.
bool IsUnder(const engine::SceneObject* object, const engine::SceneObject& ancestor) {
    // Climbs one parent at a time and ends at the root, whose missing parent turns `object` null.
    // A null start gives false.
    for (; object != nullptr; object = object->GetTransform().Parent() ? &object->GetTransform().Parent()->Owner() : nullptr) {
        if (object == &ancestor) return true;
    }
    return false;
}

}  // namespace

// A null `out` is allowed: levels are still played and recorded, but nothing is printed.
Autoplay::Autoplay(engine::World& world, engine::InputMapper& input, int levels, std::FILE* out)
    : _world(world), _input(input), _levelsWanted(levels), _out(out) {}

// The handlers capture `this`, so they must not outlive the bot.
Autoplay::~Autoplay() { _gunSubscriptions.Clear(); }

// --- Frame ------------------------------------------------------------------------------

void Autoplay::BeforeStep(double frameSeconds) {
    if (_finished) return;
    // The frame that just ended counts for the level that was on when it began.
    const auto now = std::chrono::steady_clock::now();
    if (_timing) _frames.Add(std::chrono::duration<double>(now - _lastBeforeStep).count(), _timedLevel);
    _lastBeforeStep = now;
    _timing = true;
    if (const game::SaveManager* save = game::SaveManager::Current(); _navigation == nullptr && save != nullptr) {
        _timedLevel = save->GetSaveData().currentLevel + 1;  // the level being loaded
    }
    game::UINavigation* navigation = game::UINavigation::Current();
    if (navigation != _navigation) {
        // A new level scene (the first, or the next after a reload).
        LiftAll();
        _navigation = navigation;
        _gunSubscriptions.Clear();
        _gun = nullptr;
        if (navigation != nullptr) StartLevel(*navigation);
    }
    if (_navigation == nullptr) return;
    _timedLevel = _current.levelIndex + 1;

    if (!_levelOver) {
        _current.gameSeconds += frameSeconds;
        if (_navigation->IsVictoryShown() || _navigation->IsDefeatShown()) {
            EndLevel(_navigation->IsVictoryShown() ? "win" : "lose");
        } else if (_current.gameSeconds > LevelTimeoutSeconds) {
            EndLevel("timeout");
            _finished = true;
            return;
        }
    }
    if (_levelOver) {
        if (static_cast<int>(_results.size()) >= _levelsWanted) {
            _finished = true;
            return;
        }
        _pressCooldown -= frameSeconds;
        HandleWindows();
        return;
    }
    Play(frameSeconds);
}

const game::IGameController* Autoplay::GameController() const {
    engine::DiContainer* project = _world.GetModule<engine::Composition>().ProjectContainer();
    return project != nullptr ? project->TryResolve<game::IGameController>() : nullptr;
}

void Autoplay::StartLevel(game::UINavigation& navigation) {
    (void)navigation;
    _current = LevelResult{};
    // The level being played: a replayed level is reported as itself, not as the saved one.
    if (const game::IGameController* controller = GameController()) {
        _current.levelIndex = controller->LevelIndex();
    } else if (const game::SaveManager* save = game::SaveManager::Current()) {
        _current.levelIndex = save->GetSaveData().currentLevel;
    }
    _levelOver = false;
    _phase = Phase::WaitForLevel;
    _phaseSeconds = 0.0;
    _target = nullptr;
}

// Called once per level, guarded by _levelOver in BeforeStep. Lifting the fingers first takes the
// thumbs off the look area and the fire button before any window button is pressed.
void Autoplay::EndLevel(const char* result) {
    LiftAll();
    _levelOver = true;
    // Half a second passes before the first press.
    _pressCooldown = 0.5;
    _current.result = result;
    if (const game::SaveManager* save = game::SaveManager::Current()) _current.coinsAfter = save->GetSaveData().coins;
    // Stores a copy, so shots reported after this point change only _current and not the recorded
    // result.
    _results.push_back(_current);
    if (_out != nullptr) {
        // The level is printed one-based: index 11 appears as level 12. The flush after it makes
        // each line visible as soon as the level ends.
        std::fprintf(_out, "level %3d  %-7s  %6.1f s  shots %3d  hits %3d  coins %6d\n", _current.levelIndex + 1,
                     _current.result.c_str(), _current.gameSeconds, _current.shots, _current.hits, _current.coinsAfter);
        std::fflush(_out);
    }
}

void Autoplay::PrintSummary() const {
    if (_out == nullptr) return;
    int wins = 0;
    int shots = 0;
    int hits = 0;
    double seconds = 0.0;
    for (const LevelResult& r : _results) {
        wins += r.result == "win" ? 1 : 0;
        shots += r.shots;
        hits += r.hits;
        seconds += r.gameSeconds;
    }
    const int coins = _results.empty() ? 0 : _results.back().coinsAfter;
    std::fprintf(_out,
                 "autoplay: %d of %zu levels won, %.1f s of game time, %d shots, %d hits, %d coins, "
                 "frames median %.2f ms worst %.2f ms (level %d)\n",
                 wins, _results.size(), seconds, shots, hits, coins, _frames.MedianSeconds() * 1e3,
                 _frames.WorstSeconds() * 1e3, _frames.WorstLevel());
    std::fflush(_out);
}

// --- Playing ----------------------------------------------------------------------------

// One frame of play: what the bot perceives (the rifle in play, its state, whether the target
// still lives), then the step of the phase it is in, which decides and acts through the
// fingers.
void Autoplay::Play(double frameSeconds) {
    game::GunController* gun = game::GunController::Current();
    if (gun == nullptr || engine::Camera::Main() == nullptr) return;
    FollowGun(*gun);
    _phaseSeconds += frameSeconds;
    const game::EGunState state = gun->State().Value();
    if (_target != nullptr && !Alive(*_target)) _target = nullptr;

    switch (_phase) {
        case Phase::WaitForLevel:
            // The fade that opens a level scene lets touches through once it is under way.
            if (_phaseSeconds > 0.5 && state != game::EGunState::None) Enter(Phase::Look);
            return;
        case Phase::Look: LookStep(state); return;
        case Phase::Raise: RaiseStep(state); return;
        case Phase::Aim: AimStep(state); return;
        case Phase::Recover:
            if (_fingers[FireFinger].down) FingerUp(FireFinger);
            if (state == game::EGunState::Idle && _phaseSeconds > 0.1) Enter(Phase::Look);
            return;
        case Phase::Window:
            return;
    }
}

void Autoplay::FollowGun(game::GunController& gun) {
    if (&gun == _gun) return;
    _gun = &gun;
    _gunSubscriptions.Clear();
    _gunSubscriptions.Add(gun.OnShot.Subscribe([this] { ++_current.shots; }));
    // A shot that strikes no figure is reported as a miss; the rest struck one.
    _gunSubscriptions.Add(gun.OnMiss.Subscribe([this](const std::pair<engine::RaycastHit, engine::Ray>&) { --_current.hits; }));
    _gunSubscriptions.Add(gun.OnShot.Subscribe([this] { ++_current.hits; }));
}

void Autoplay::Enter(Phase phase) {
    _phase = phase;
    _phaseSeconds = 0.0;
    _lastStep = engine::Vector2(0.0f);
}

// Scope down: choose a target and turn the view onto it by dragging the look area; once it is
// near the middle and in sight, go on to raise the scope.
void Autoplay::LookStep(game::EGunState state) {
    if (_fingers[FireFinger].down) FingerUp(FireFinger);
    const std::optional<Target> target = ChooseTarget();
    if (!target) {
        FingerUp(LookFinger);
        return;
    }
    _target = target->agent;
    const engine::Vector2 error = AngleErrors(target->point);
    if (std::abs(error.x) < RaiseWithin && std::abs(error.y) < RaiseWithin && InSight(*_target, target->point)) {
        FingerUp(LookFinger);
        if (state == game::EGunState::Idle) Enter(Phase::Raise);
        return;
    }
    DragLookArea(error);
}

void Autoplay::DragLookArea(const engine::Vector2& error) {
    const std::optional<engine::Vector2> start = LookAreaPoint();
    if (!start) return;
    Finger& look = _fingers[LookFinger];
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    if (!look.down) {
        FingerDown(LookFinger, *start);
        // The first move past the drag threshold only starts the drag.
        FingerMove(LookFinger, *start + engine::Vector2(error.x >= 0 ? 12.0f : -12.0f, 0.0f));
        return;
    }
    LearnGain(error, _degreesPerPixel);
    float length = 0.0f;
    const engine::Vector2 step = Aiming::DragStep(error, _degreesPerPixel, MaxDragPerFrame, length);
    const engine::Vector2 next = look.position + step;
    if (next.x < 4.0f || next.y < 4.0f || next.x > width - 4.0f || next.y > height - 4.0f) {
        FingerUp(LookFinger);  // the edge of the screen: lift and grab again
        _lastStep = engine::Vector2(0.0f);
        return;
    }
    FingerMove(LookFinger, next);
    _lastStep = step;
    _lastError = error;
}

// Hold the fire button until the scope is up (then aim), or give up and look again.
void Autoplay::RaiseStep(game::EGunState state) {
    if (_fingers[LookFinger].down) FingerUp(LookFinger);
    if (!_fingers[FireFinger].down) {
        const std::optional<engine::Vector2> fire = FireButtonCentre();
        if (!fire) return;
        FingerDown(FireFinger, *fire);
        return;
    }
    if (state == game::EGunState::Zoomed) {
        // Past the drag threshold once, so that the slides of the aim turn the view.
        FingerMove(FireFinger, _fingers[FireFinger].position + engine::Vector2(0.0f, 12.0f));
        Enter(Phase::Aim);
    } else if (_phaseSeconds > RaiseTimeout) {
        FingerUp(FireFinger);
        Enter(Phase::Look);
    }
}

// Scope up: fire once the target is under the crosshair, never at a civilian; otherwise slide
// the aim towards it.
void Autoplay::AimStep(game::EGunState state) {
    if (state != game::EGunState::Zoomed) {
        if (_phaseSeconds > RaiseTimeout) {
            FingerUp(FireFinger);
            Enter(Phase::Recover);
        }
        return;
    }
    if (_target == nullptr) {
        const std::optional<Target> next = ChooseTarget();
        if (next) _target = next->agent;
    }
    engine::Vector3 point{0.0f};
    if (_target == nullptr || !AimPoint(*_target, point)) {
        // Nothing left to shoot at: let the scope down without firing at a civilian.
        bool blocked = false;
        game::AgentView* under = UnderCrosshair(blocked);
        if (under == nullptr || !under->IsCivil()) {
            FingerUp(FireFinger);
            Enter(Phase::Recover);
        }
        return;
    }
    bool blocked = false;
    game::AgentView* under = UnderCrosshair(blocked);
    if (under == _target) {
        FingerUp(FireFinger);  // fire
        Enter(Phase::Recover);
        return;
    }
    const bool civilianUnder = under != nullptr && under->IsCivil();
    if (_phaseSeconds > AimTimeout && !civilianUnder) {
        FingerUp(FireFinger);  // the target stays hidden: take the shot and look again
        _target = nullptr;
        Enter(Phase::Recover);
        return;
    }
    SlideAim(AngleErrors(point));
}

void Autoplay::SlideAim(const engine::Vector2& error) {
    LearnGain(error, _zoomedDegreesPerPixel);
    float length = 0.0f;
    const engine::Vector2 step = Aiming::DragStep(error, _zoomedDegreesPerPixel, MaxDragPerFrame, length);
    if (length > 0.25f) {
        FingerMove(FireFinger, _fingers[FireFinger].position + step);
        _lastStep = step;
        _lastError = error;
    } else {
        _lastStep = engine::Vector2(0.0f);
    }
}

// A press takes two calls: Press puts the finger down and leaves the cooldown spent, so the next
// call lifts it and starts the 0.25 s pause. The pause gives a window time to react before it is
// pressed again.
void Autoplay::HandleWindows() {
    if (_pressCooldown > 0.0 || _navigation == nullptr) return;
    if (_fingers[ButtonFinger].down) {
        FingerUp(ButtonFinger);
        _pressCooldown = PressInterval;
        return;
    }
    engine::Scene& scene = *_navigation->Owner().GetScene();
    // The new-rifle window goes first: it covers the victory window's own button.
    for (game::UIGetWeaponProgress* progress : scene.FindAll<game::UIGetWeaponProgress>()) {
        engine::SceneObject* window = progress->getWeaponWindow.Get();
        // A button that cannot be pressed yet does not stop the search; the loop and then the
        // windows below still get their turn.
        if (window != nullptr && window->ActiveInHierarchy() && Press(progress->nextButton.Get())) return;
    }
    if (_navigation->IsVictoryShown() && Press(_navigation->nextLevelButton.Get())) return;
    if (_navigation->IsDefeatShown()) {
        engine::SceneObject* window = _navigation->defeatWindowObj.Get();
        if (window == nullptr) return;
        // The first button that accepts a touch is taken, in the order the children are found.
        for (engine::Button* button : window->GetComponentsInChildren<engine::Button>()) {
            if (Press(button)) return;
        }
    }
}

// Only puts the finger down; HandleWindows lifts it. True means a touch was sent, not that the
// button has acted.
bool Autoplay::Press(engine::Button* button) {
    if (button == nullptr || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
    const engine::Vector2 at = Centre(engine::UiRect::ScreenRectOf(button->Owner()));
    FingerDown(ButtonFinger, at);
    return true;
}

// --- Looking ----------------------------------------------------------------------------

std::optional<Autoplay::Target> Autoplay::ChooseTarget() const {
    if (!_world.HasActiveScene()) return std::nullopt;
    std::optional<Target> best;
    float bestScore = std::numeric_limits<float>::max();
    if (_target != nullptr && Alive(*_target)) {
        engine::Vector3 point{0.0f};
        if (AimPoint(*_target, point)) return Target{_target, point};
    }
    for (game::AgentView* agent : _agents.Active(_world.ActiveScene())) {
        if (agent->IsCivil() || !Alive(*agent)) continue;
        engine::Vector3 point{0.0f};
        if (!AimPoint(*agent, point)) continue;
        const engine::Vector2 error = AngleErrors(point);
        float score = std::abs(error.x) + std::abs(error.y);
        if (!InSight(*agent, point)) score += 1000.0f;  // in the open first
        if (score < bestScore) {
            bestScore = score;
            best = Target{agent, point};
        }
    }
    return best;
}

bool Autoplay::AimPoint(game::AgentView& agent, engine::Vector3& point) const {
    if (!Alive(agent)) return false;
    // The head is preferred. Without a usable head collider the point is 1.3 units above the
    // figure's position. The result is false only for a figure that is down or switched off.
    if (engine::Collider* head = agent.headCollider.Get(); head != nullptr && head->IsActiveAndEnabled()) {
        point = head->WorldBounds().Center();
    } else {
        point = agent.Position() + engine::Vector3(0.0f, 1.3f, 0.0f);
    }
    return true;
}

bool Autoplay::InSight(game::AgentView& agent, const engine::Vector3& point) const {
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) return false;
    const engine::Vector3 eye = camera->GetTransform().Position();
    const engine::Vector3 toward = point - eye;
    const float distance = std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
    // The zero test also protects the division that makes the ray's direction a unit vector.
    if (distance <= 0.0f || distance > SightRange) return false;
    engine::RaycastHit hit;
    const engine::Ray ray{eye, toward / distance};
    // The extra unit lets the ray reach a surface slightly behind the point: a point 40 units away
    // is tested to 41. Hitting nothing counts as not in sight.
    if (!_world.GetModule<engine::PhysicsWorld>().Raycast(ray, hit, distance + 1.0f, SightMask(), engine::QueryTriggers::Ignore)) {
        return false;
    }
    // The first thing struck must belong to the figure, but any of its colliders will do, so an
    // arm in front of the head still counts.
    return hit.collider != nullptr && IsUnder(&hit.collider->Owner(), agent.Owner());
}

// Casts through the middle of the view. Null is returned both for a wall and for empty air;
// `blocked` is true only when something that is no figure was struck.
game::AgentView* Autoplay::UnderCrosshair(bool& blocked) const {
    blocked = false;
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) return nullptr;
    const engine::Ray ray = camera->ViewportPointToRay(engine::Vector2(0.5f, 0.5f));
    engine::RaycastHit hit;
    if (!_world.GetModule<engine::PhysicsWorld>().Raycast(ray, hit, SightRange, SightMask(), engine::QueryTriggers::Ignore)) {
        return nullptr;
    }
    game::AgentView* agent = hit.collider != nullptr ? hit.collider->GetComponentInParent<game::AgentView>() : nullptr;
    blocked = agent == nullptr;
    return agent;
}

engine::Vector2 Autoplay::AngleErrors(const engine::Vector3& point) const {
    return Aiming::AngleErrors(*engine::Camera::Main(), point);
}

void Autoplay::LearnGain(const engine::Vector2& error, float& degreesPerPixel) {
    Aiming::LearnGain(_lastStep, _lastError, error, degreesPerPixel);
}

// --- Fingers ----------------------------------------------------------------------------

std::optional<engine::Vector2> Autoplay::LookAreaPoint() const {
    // The look area is the widest widget that turns the view; touch it where nothing covers it.
    engine::SceneObject* area = nullptr;
    float widest = 0.0f;
    for (game::CameraRotate* rotate : _rotates.Active(_world.ActiveScene())) {
        const float size = Area(engine::UiRect::ScreenRectOf(rotate->Owner()));
        if (size > widest) {
            widest = size;
            area = &rotate->Owner();
        }
    }
    if (area == nullptr) return std::nullopt;
    return Aiming::FreePointOn(_world, *area);
}

std::optional<engine::Vector2> Autoplay::FireButtonCentre() const {
    // The fire button is the smallest widget that raises the scope.
    std::optional<engine::Vector2> best;
    float smallest = std::numeric_limits<float>::max();
    for (game::CameraZoom* zoom : _zooms.Active(_world.ActiveScene())) {
        const engine::PixelRect rect = engine::UiRect::ScreenRectOf(zoom->Owner());
        const float size = Area(rect);
        if (size > 0.0f && size < smallest) {
            smallest = size;
            best = Centre(rect);
        }
    }
    return best;
}

void Autoplay::FingerDown(int finger, const engine::Vector2& at) {
    // A finger already down is lifted first, so the InputMapper gets a matching up for every down.
    if (_fingers[finger].down) FingerUp(finger);
    _fingers[finger].down = true;
    _fingers[finger].position = at;
    _input.FingerDown(FingerIds[finger], at);
}

void Autoplay::FingerMove(int finger, const engine::Vector2& to) {
    // A move without a touch is dropped and leaves the stored position alone.
    if (!_fingers[finger].down) return;
    _fingers[finger].position = to;
    _input.FingerMove(FingerIds[finger], to);
}

void Autoplay::FingerUp(int finger) {
    // Lifting a raised finger does nothing, which lets callers lift without asking first. The
    // release is sent at the last known position.
    if (!_fingers[finger].down) return;
    _fingers[finger].down = false;
    _input.FingerUp(FingerIds[finger], _fingers[finger].position);
}

void Autoplay::LiftAll() {
    for (int finger = 0; finger < 3; ++finger) FingerUp(finger);
}

}  // namespace app
