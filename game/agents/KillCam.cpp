#include "game/agents/KillCam.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/render/Camera.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/agents/HealthBarsManager.h"
#include "game/core/IGameController.h"
#include "game/ui/GameSettings.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UINavigation.h"

namespace game {

namespace {
// How much higher the view rises and how far it swings aside while it holds on the hit,
// world units: enough to see the body fall, not so much that it loses the spot.
constexpr float kHoldRise = 0.5f;
constexpr float kHoldSwing = 1.0f;
// The bullet counts as arrived this close to the end of its flight, seconds of game time.
constexpr float kArrivalSlack = 1e-4f;

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

void KillCam::DescribeFields(engine::FieldSet<KillCam>& f) {
    f.Optional("view", &KillCam::view).Optional("skipButton", &KillCam::skipButton);
}

void KillCam::Inject(engine::Injector& injector) {
    _levelCamera.Reset(injector.TryResolve<engine::Camera>());
    _gun = injector.TryResolve<GunController>();
    _gameController = injector.TryResolve<IGameController>();
}

void KillCam::OnStart() {
    if (engine::SceneObject* shown = view.Get()) shown->SetActive(false);
    if (_gun != nullptr) _subscriptions.Add(_gun->OnFinalShot.Subscribe([this](const FinalShot& shot) { Begin(shot); }));
    if (_gameController != nullptr) {
        _subscriptions.Add(_gameController->OnSceneReloadCommand().Subscribe([this] {
            if (_playing) End();
        }));
    }
    if (skipButton) _subscriptions.Add(skipButton->OnClick().Subscribe([this] { Skip(); }));
    // Made with the level, not at the shot: the last kill's frame allocates nothing for them.
    if (UIGamePlay* hud = UIGamePlay::Current(); hud != nullptr && hud->Owner().GetComponent<engine::CanvasGroup>() == nullptr) {
        hud->Owner().AddComponent<engine::CanvasGroup>();
    }
    if (engine::Scene* scene = Owner().GetScene(); scene != nullptr && _levelCamera) {
        auto& camera = scene->CreateObject("Kill cam").AddComponent<engine::Camera>();
        camera.SetEnabled(false);
        _camera.Reset(&camera);
    }
}

void KillCam::OnDestroy() {
    _subscriptions.Clear();
    // Never leave the game in slow motion behind a scene that is gone.
    if (_slow && engine::Clock::HasCurrent() && engine::Clock::Current().TimeScale() == SlowTimeScale) {
        engine::Clock::Current().SetTimeScale(1.0f);
    }
    _slow = false;
    _playing = false;
}

engine::Camera* KillCam::ViewCamera() const { return _camera.Get(); }

void KillCam::Skip() {
    if (_playing) End();
}

void KillCam::Begin(const FinalShot& shot) {
    if (_playing || !GameSettings::KillCamWanted() || !_levelCamera) return;
    const engine::Vector3 path = shot.to - shot.from;
    const float length = glm::length(path);
    if (!(length > 0.0f)) return;
    if (!_camera) return;
    engine::Camera& camera = *_camera;
    camera.SetNearClipPlane(_levelCamera->NearClipPlane());
    camera.SetFarClipPlane(_levelCamera->FarClipPlane());
    camera.SetBackgroundColor(_levelCamera->BackgroundColor());
    camera.SetDepth(_levelCamera->Depth());
    camera.SetFieldOfView(FieldOfViewDegrees);

    _shot = shot;
    _direction = path / length;
    _flown = 0.0f;
    _held = -1.0f;
    _playing = true;
    HideFiringInterface(true);
    if (engine::SceneObject* shown = view.Get()) shown->SetActive(true);
    // One camera draws at a time: the level's keeps its place and turn (the recoil plays on
    // it unseen) and shows again, as it was, when the kill cam ends. It stays the main
    // camera, so what aims and projects through it goes on as before.
    _levelCamera->SetDrawn(false);
    camera.SetEnabled(true);
    Frame();
    GetWorld().GetClock().SetTimeScale(SlowTimeScale);
    _slow = true;
    _slowFrames = 0;
}

void KillCam::EndSlowMotionWhenAligned() {
    if (!_slow) return;
    engine::Clock& clock = GetWorld().GetClock();
    // A stop in the meantime (a defeat's 0) is not the kill cam's to undo.
    if (clock.TimeScale() != SlowTimeScale) {
        _slow = false;
        return;
    }
    // On a fixed frame time, SlowFrameRatio slow frames make one normal frame: ending on a
    // whole number of them puts the game clock back on the frame times it would have had
    // without the kill cam, so the victory opens on the same frame of game time and what
    // follows plays out the same.
    if (_slowFrames % SlowFrameRatio != 0) return;
    clock.SetTimeScale(1.0f);
    _slow = false;
}

void KillCam::OnLateUpdate() {
    // Frames count as slow by the time they ran at, whatever the scale is now: the frame a
    // shot is fired in ran at the old one.
    engine::Clock& clock = GetWorld().GetClock();
    if (_slow && clock.UnscaledDeltaTime() > 0.0f && clock.DeltaTime() == clock.UnscaledDeltaTime() * SlowTimeScale) {
        ++_slowFrames;
    }
    PlayFrame();
    if (!_playing) EndSlowMotionWhenAligned();
}

void KillCam::PlayFrame() {
    if (!_playing) return;
    // A defeat in the meantime (a bullet already on its way to the player) ends it at once:
    // the defeat window is the player's to see, over the firing position.
    const UINavigation* navigation = UINavigation::Current();
    if ((_gameController != nullptr && (_gameController->IsCivilKilled() || _gameController->IsPlayerKilled())) ||
        (navigation != nullptr && navigation->IsDefeatShown())) {
        End();
        return;
    }
    const float dt = GetWorld().GetClock().DeltaTime();
    _flown += dt;
    if (_held < 0.0f) {
        const engine::SceneObject* bullet = _shot.bullet.Get();
        const bool arrived = bullet == nullptr || !bullet->ActiveInHierarchy() || _flown + kArrivalSlack >= _shot.flightSeconds;
        if (arrived) _held = 0.0f;
    } else {
        _held += dt;
        // Within half a frame counts as there: summed frame times drift by a bit.
        if (_held + 0.5f * dt >= HoldSeconds) {
            End();
            return;
        }
    }
    Frame();
}

void KillCam::Frame() {
    engine::Camera* camera = _camera.Get();
    if (camera == nullptr) return;
    const engine::Vector3 up = engine::Axis::Up;
    engine::Vector3 eye;
    if (_held < 0.0f) {
        // Behind the bullet, never behind the muzzle it left: the first moments look along
        // the rifle, then the view trails the bullet down its path.
        const engine::SceneObject* bullet = _shot.bullet.Get();
        const engine::Vector3 at = bullet != nullptr ? bullet->GetTransform().Position() : _shot.to;
        const float travelled = glm::dot(at - _shot.from, _direction);
        eye = _shot.from + _direction * std::max(travelled - FollowBehind, 0.0f) + up * FollowAbove;
    } else {
        const float t = SmoothStep(_held / HoldSeconds);
        engine::Vector3 side = glm::cross(up, _direction);
        const float sideLength = glm::length(side);
        side = sideLength > 1e-4f ? side / sideLength : engine::Vector3(1.0f, 0.0f, 0.0f);
        const float back = std::min(FollowBehind, glm::length(_shot.to - _shot.from)) + HoldPullBack * t;
        eye = _shot.to - _direction * back + up * (FollowAbove + kHoldRise * t) + side * (kHoldSwing * t);
    }
    engine::Vector3 look = _shot.to - eye;
    if (glm::length(look) < 1e-3f) look = _direction;
    camera->GetTransform().SetPositionAndRotation(eye, engine::Angles::LookRotation(glm::normalize(look)));
}

void KillCam::End() {
    _playing = false;
    if (engine::SceneObject* shown = view.Get()) shown->SetActive(false);
    HideFiringInterface(false);
    if (engine::Camera* camera = _camera.Get()) camera->SetEnabled(false);
    if (engine::Camera* level = _levelCamera.Get()) level->SetDrawn(true);
    // The slow motion ends in a frame's last steps (EndSlowMotionWhenAligned), once the
    // frames run at it are counted.
}

void KillCam::HideFiringInterface(bool hide) {
    if (UIGamePlay* hud = UIGamePlay::Current()) {
        engine::SceneObject& object = hud->Owner();
        engine::CanvasGroup* group = object.GetComponent<engine::CanvasGroup>();
        if (group == nullptr) group = &object.AddComponent<engine::CanvasGroup>();
        if (hide) {
            _hudAlpha = group->Alpha();
            _hudBlocked = group->BlocksRaycasts();
            group->SetAlpha(0.0f);
            group->SetBlocksRaycasts(false);
        } else {
            group->SetAlpha(_hudAlpha);
            group->SetBlocksRaycasts(_hudBlocked);
        }
    }
    // The enemies' health bars stand where the level's camera sees them.
    if (HealthBarsManager* bars = HealthBarsManager::Current()) {
        if (auto* canvas = bars->Owner().GetComponent<engine::Canvas>()) {
            if (hide) {
                _barsWereShown = canvas->Enabled();
                canvas->SetEnabled(false);
            } else if (_barsWereShown) {
                canvas->SetEnabled(true);
            }
        }
    }
}

}  // namespace game
