#include "game/gun/GunController.h"

#include <utility>

#include "engine/core/ComponentLookups.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/QueryTriggers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Clock.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/IAgentView.h"
#include "game/core/IGameController.h"
#include "game/core/RootConfig.h"
#include "game/environment/EffectPool.h"
#include "game/environment/IDamagable.h"
#include "game/progression/IWeaponsManager.h"
#include "game/ui/UIGamePlay.h"

namespace game {

namespace {

// How far a shot reaches, and where a bullet that hit nothing flies to, world units.
constexpr float kShotRange = 150.0f;
constexpr float kMissFlightDistance = 900.0f;
// Bullet visual speed, world units per second.
constexpr float kBulletSpeed = 360.0f;
// The bullet starts beside and below the eye, where the rifle's muzzle is.
const engine::Vector3 kBulletOffset{1.0f, -1.0f, 0.0f};
constexpr float kInstantReloadSeconds = 0.01f;
constexpr float kEmptyMagazineGrey = 0.5f;
// How long the hit effect on an agent stays, seconds of game time.
constexpr float kAgentHitEffectSeconds = 2.0f;
// How far a blood spray tips from the struck surface's normal towards a random turn, 0 to 1.
constexpr float kSprayTip = 0.3f;
// A bullet striking a figure is heard under the figure's own cry.
constexpr float kBodyHitVolume = 0.6f;

}  // namespace

GunController* GunController::_current = nullptr;

GunController::GunController() = default;

GunController::~GunController() {
    if (_current == this) _current = nullptr;
}

void GunController::DescribeFields(engine::FieldSet<GunController>& f) {
    f.Field("_aimScreen", &GunController::_aimScreen)
        .Field("_aimButton", &GunController::_aimButton)
        .Optional("_moveButtons", &GunController::_moveButtons)
        .Field("_smallAim", &GunController::_smallAim)
        .Field("_bulletTemplate", &GunController::_bulletTemplate)
        .Field("_agentParticles", &GunController::_agentParticles);
}

GunController* GunController::Current() { return _current; }

void GunController::Inject(engine::Injector& injector) {
    _camera.Reset(&injector.Resolve<engine::Camera>());
    _gameController = &injector.Resolve<IGameController>();
    _weaponsManager = &injector.Resolve<IWeaponsManager>();
    _soundPlayer = &injector.Resolve<SoundPlayer>();
    _rootConfig = &injector.Resolve<RootConfig>();
}

void GunController::OnCreate() { _current = this; }

void GunController::OnDestroy() {
    // Zoom and recoil callbacks point back at this gun; none may outlive it.
    KillAllTweens();
    _timerBeforeZoomOut.Cancel();
    _lifetimeDisposables.Clear();
    if (_current == this) _current = nullptr;
}

// --- Start ---------------------------------------------------------------------------------

void GunController::Initialize() {
    _current = this;
    if (_camera) {
        _camera->SetFieldOfView(
            ExtensionMethods::HorizontalToVerticalFieldOfView(*_camera, _rootConfig->HorizontalFovNormal));
    }
    ReloadAmmo(true);
    _hitLayer = engine::PhysicsLayers::GetMask({"Default", "Building"});
    _lifetimeDisposables.Add(_gameController->OnSceneReloadCommand().Subscribe([this] { Clear(); }));
    if (UIGamePlay* hud = UIGamePlay::Current()) {
        const int ammo = _weaponsManager->SelectedWeaponConfig().Ammo;
        hud->UpdateBullets(ammo, ammo);
    }
}

// --- Input ---------------------------------------------------------------------------------

void GunController::OnPointerDown() {
    // A frozen gun (scene reload under way) ignores the fire button altogether.
    if (!_isTweensAllowed) return;
    _timerBeforeZoomOut.Cancel();
    if (_state.Value() != EGunState::Zoomed && _ammo != 0) ZoomIn();
}

void GunController::OnPointerUp() {
    if (!_isTweensAllowed) return;
    if (_state.Value() == EGunState::Zoomed) {
        if (!_recoilFX.IsActive()) Shot();
        if (_ammo != 0) DelayedZoomOut();
        OnShot.Raise();
    } else if (_state.Value() == EGunState::ZoomingIn) {
        ZoomOut(1.0f);
    }
    FadeMoveButtons(0.0f, 0.0f);
    if (_state.Value() != EGunState::Zoomed) FadeImage(_aimButton, 1.0f, 0.0f);
}

// --- Magazine ------------------------------------------------------------------------------

void GunController::ReloadAmmo(bool _instant) {
    const float reloadTime = _instant ? kInstantReloadSeconds : _weaponsManager->SelectedWeaponConfig().Cooldown;
    UIGamePlay* hud = UIGamePlay::Current();
    // Without a HUD nothing ends the reload: the magazine stays as it is.
    if (hud == nullptr) return;
    // The HUD may call back after this gun is gone (its reload bar outlives a destroyed gun
    // within the frame); the reference tells.
    hud->ShowReload(reloadTime, [self = engine::Ref<GunController>(this)] {
        GunController* gun = self.Get();
        if (gun == nullptr) return;
        gun->_state.SetValue(EGunState::Idle);
        gun->_ammo = gun->_weaponsManager->SelectedWeaponConfig().Ammo;
        gun->SetAimButtonColor(1.0f);
    });
}

void GunController::StartReloadCooldown() {
    _state.SetValue(EGunState::Reloading);
    PlaySound(ESound::Reload);
    ReloadAmmo(false);
}

// --- Zoom ----------------------------------------------------------------------------------

float GunController::DurationAdjustment() const {
    // A killed tween's handle goes inert (duration 0) without being emptied; it counts as
    // no tween running, not as a finished one.
    if (_fovTween.IsEmpty() || !_fovTween.IsActive()) return 1.0f;
    const float duration = _fovTween.Duration();
    if (duration < 0.001f) return 0.0f;
    return _fovTween.Elapsed() / duration;
}

void GunController::KillZoomTweens() {
    if (_camera) engine::Tween::Kill(_camera.Get());
    engine::Tween::Kill(OverlayKey());
    if (_aimButton) engine::Tween::Kill(_aimButton.Get());
    if (_smallAim) engine::Tween::Kill(_smallAim.Get());
}

void GunController::KillAllTweens() {
    if (_recoilFX.IsActive()) _recoilFX.Kill();
    _recoilFX = {};
    KillZoomTweens();
}

void GunController::TweenFov(float horizontalFov, float duration, engine::Ease ease) {
    if (!_camera) return;
    engine::Camera* camera = _camera.Get();
    const float vertical = ExtensionMethods::HorizontalToVerticalFieldOfView(*camera, horizontalFov);
    _fovTween = engine::Tween::To(
        camera, [camera] { return camera->FieldOfView(); }, [camera](float v) { camera->SetFieldOfView(v); },
        vertical, duration);
    _fovTween.SetEase(ease).SetLink(*camera).SetTarget(camera);
    _fovTween.OnComplete([this, handle = _fovTween] {
        if (_fovTween == handle) _fovTween = {};
    });
}

void GunController::ZoomIn() {
    if (!_isTweensAllowed) return;
    _state.SetValue(EGunState::ZoomingIn);
    PlaySound(ESound::ZoomIn);
    const float d = _rootConfig->ZoomInDuration * DurationAdjustment();
    KillZoomTweens();
    TweenFov(_rootConfig->HorizontalFovZoomed, d, _rootConfig->ZoomInEase);
    SetOverlayActive(true);
    FadeOverlay(1.0f, d).OnComplete([this] { _state.SetValue(EGunState::Zoomed); });
    FadeImage(_aimButton, 0.0f, d);
    FadeImage(_smallAim, 0.0f, d);
    SwitchDamageIndicators(true);
}

void GunController::ZoomOut(float durationMultiplier) {
    if (!_isTweensAllowed) return;
    _state.SetValue(EGunState::ZoomingOut);
    PlaySound(ESound::ZoomOut);
    const float d = _rootConfig->ZoomOutDuration * DurationAdjustment() * durationMultiplier;
    KillZoomTweens();
    TweenFov(_rootConfig->HorizontalFovNormal, d, _rootConfig->ZoomOutEase);
    FadeOverlay(0.0f, d).OnComplete([this] {
        if (_ammo != 0) {
            _state.SetValue(EGunState::Idle);
        } else {
            StartReloadCooldown();
        }
        SetOverlayActive(false);
    });
    if (_ammo == 0) SetAimButtonColor(kEmptyMagazineGrey);
    FadeImage(_aimButton, 1.0f, d);
    FadeImage(_smallAim, 1.0f, d);
    SwitchDamageIndicators(false);
}

void GunController::TempZoomOut() {
    if (!_isTweensAllowed) return;
    _state.SetValue(EGunState::ZoomingOut);
    PlaySound(ESound::ZoomOut);
    const float d = _rootConfig->ZoomOutDuration * DurationAdjustment();
    KillZoomTweens();
    TweenFov(_rootConfig->HorizontalFovNormal, d, _rootConfig->ZoomOutEase);
    FadeOverlay(0.0f, d).OnComplete([this] {
        if (_ammo != 0) {
            _state.SetValue(EGunState::Idle);
        } else if (!_recoilFX.IsActive()) {
            // This close-aim killed the zoom-out that would have started the reload after the
            // last bullet; start it here, or the empty gun would ignore every press.
            StartReloadCooldown();
        }
        // With the last bullet's recoil still running, its end brings the scope down and
        // starts the reload; starting one here too would run the reload bar twice.
        SetOverlayActive(false);
    });
    FadeMoveButtons(1.0f, d);
    FadeImage(_smallAim, 1.0f, d);
}

void GunController::DelayedZoomOut() {
    // A timer of the clock's own queue rather than a timer observable: nothing to allocate
    // per shot. OnDestroy and Clear cancel it, so it never runs on a gun that is gone.
    _timerBeforeZoomOut.Cancel();
    _timerBeforeZoomOut = engine::Clock::Current().Timers().Schedule(_rootConfig->ZoomOutDelay, [this] {
        _timerBeforeZoomOut = {};
        ZoomOut(1.0f);
    });
}

void GunController::Clear() {
    _isTweensAllowed = false;
    _timerBeforeZoomOut.Cancel();
    KillAllTweens();
    _lifetimeDisposables.Clear();
}

// --- Widgets -------------------------------------------------------------------------------

void GunController::FadeMoveButtons(float endValue, float duration) {
    for (const engine::Ref<engine::Image>& button : _moveButtons) FadeImage(button, endValue, duration);
}

void GunController::FadeImage(const engine::Ref<engine::Image>& image, float endValue, float duration) {
    engine::Image* target = image.Get();
    if (target == nullptr) return;
    engine::Tween::To(
        target, [image] { return image ? image->Alpha() : 0.0f; },
        [image](float alpha) {
            if (image) image->SetAlpha(alpha);
        },
        endValue, duration)
        .SetLink(*target);
}

const void* GunController::OverlayKey() const {
    if (engine::CanvasGroup* group = _aimScreen.Get()) return group;
    return &_overlayAlphaFallback;
}

engine::TweenHandle GunController::FadeOverlay(float endValue, float duration) {
    engine::Ref<engine::CanvasGroup> group = _aimScreen;
    return engine::Tween::To(
               OverlayKey(), [this, group] { return group ? group->Alpha() : _overlayAlphaFallback; },
               [this, group](float alpha) {
                   if (group) {
                       group->SetAlpha(alpha);
                   } else {
                       _overlayAlphaFallback = alpha;
                   }
               },
               endValue, duration)
        .SetLink(*this);
}

void GunController::SetOverlayActive(bool active) {
    if (_aimScreen) _aimScreen->Owner().SetActive(active);
}

void GunController::SetAimButtonColor(float grey) {
    if (_aimButton) _aimButton->SetColor(engine::Color{grey, grey, grey, 1.0f});
}

void GunController::SwitchDamageIndicators(bool zoomed) {
    UIGamePlay* hud = UIGamePlay::Current();
    if (hud == nullptr) return;
    if (hud->globalDamageIndicator) hud->globalDamageIndicator->SetActive(!zoomed);
    if (hud->aimDamageIndicator) hud->aimDamageIndicator->SetActive(zoomed);
}

// --- Shot ----------------------------------------------------------------------------------

void GunController::Shot() {
    // Only a loaded rifle fires; the magazine never goes below empty.
    if (_ammo <= 0) return;
    _ammo -= 1;
    Raycast();
    if (_soundPlayer != nullptr) _soundPlayer->Play(ESound::Shot1, 1.0f);
    engine::Haptics::ImpactMedium();
    RecoilTween();
    if (UIGamePlay* hud = UIGamePlay::Current()) {
        hud->UpdateBullets(_ammo, _weaponsManager->SelectedWeaponConfig().Ammo);
    }
}

void GunController::Raycast() {
    if (!_camera) return;
    engine::World& world = GetWorld();
    const engine::Ray ray = _camera->ViewportPointToRay(engine::Vector2(0.5f, 0.5f));

    ShotRecord record;
    record.ray = ray;
    if (_bulletTemplate && !_bulletVisuals) {
        _bulletVisuals = std::make_unique<engine::InstancePool>(
            [&world, visual = _bulletTemplate]() -> engine::SceneObject& { return world.Instantiate(*visual); });
    }
    engine::SceneObject& bullet = _bulletVisuals ? _bulletVisuals->Take() : world.ActiveScene().CreateObject("Bullet");
    bullet.GetTransform().SetPositionAndRotation(ray.origin + kBulletOffset,
                                                 engine::Angles::LookRotation(ray.direction));
    record.bullet.Reset(&bullet);

    engine::PhysicsWorld& physics = world.GetModule<engine::PhysicsWorld>();
    const bool hit = physics.Raycast(ray, record.hit, kShotRange, _hitLayer, engine::QueryTriggers::Ignore);
    if (hit) {
        record.collider.Reset(record.hit.collider);
        record.transform.Reset(record.hit.transform);
        record.rigidbody.Reset(record.hit.rigidbody);
    }
    const engine::Vector3 destination = hit ? record.hit.point : ray.GetPoint(kMissFlightDistance);
    if (hit && !_finalShotFired && KillsLastEnemy(record)) {
        _finalShotFired = true;
        const engine::Vector3 from = bullet.GetTransform().Position();
        OnFinalShot.Raise(FinalShot{record.bullet, from, destination, glm::length(destination - from) / kBulletSpeed});
    }

    engine::Tween::Move(bullet.GetTransform(), destination, kBulletSpeed)
        .SetSpeedBased()
        .OnComplete([self = engine::Ref<GunController>(this), record = std::move(record), hit] {
            if (engine::SceneObject* flying = record.bullet.Get()) engine::InstancePool::Release(*flying);
            GunController* gun = self.Get();
            if (gun == nullptr || !hit) return;
            gun->ResolveHit(record);
        });
}

void GunController::ResolveHit(const ShotRecord& record) {
    engine::Transform* transform = record.transform.Get();
    engine::Collider* collider = record.collider.Get();
    // What the ray hit was destroyed while the bullet flew: there is nothing left to damage
    // nor a surface to mark, so the shot ends like one into the sky.
    if (transform == nullptr || collider == nullptr) return;
    engine::RaycastHit hit = record.hit;
    hit.transform = transform;
    hit.collider = collider;
    hit.rigidbody = record.rigidbody.Get();

    IDamagable* damagable = transform->Owner().GetComponentInParent<IDamagable>(false);
    if (damagable != nullptr) {
        IAgentView* agent = dynamic_cast<IAgentView*>(damagable);
        // A figure's flesh or a barrel's steel: what the bullet struck is heard with it.
        if (agent != nullptr) {
            PlaySound(ESound::BulletHit1, kBodyHitVolume);
        } else {
            PlaySound(ESound::BulletHitMetal);
        }
        if (agent != nullptr) SprayBlood(hit);
        const bool wasAlive = agent != nullptr && !agent->IsDead();
        damagable->GetDamaged(_weaponsManager->SelectedWeaponConfig().Damage, collider);
        if (wasAlive) OnTargetHit.Raise(agent->IsDead());
    } else {
        OnMiss.Raise(std::make_pair(hit, record.ray));
    }
}

bool GunController::KillsLastEnemy(const ShotRecord& record) const {
    if (_gameController == nullptr || _gameController->EnemyCount().Value() != 1) return false;
    if (_gameController->IsCivilKilled() || _gameController->IsPlayerKilled()) return false;
    engine::Transform* transform = record.transform.Get();
    if (transform == nullptr) return false;
    auto* agent = dynamic_cast<IAgentView*>(transform->Owner().GetComponentInParent<IDamagable>(false));
    // The damage is the selected rifle's now; nothing changes the rifle while a bullet flies.
    return agent != nullptr && !agent->IsCivil() &&
           agent->WouldBeKilledBy(_weaponsManager->SelectedWeaponConfig().Damage, record.collider.Get());
}

void GunController::SprayBlood(const engine::RaycastHit& hit) {
    if (!_agentParticles) return;
    // The spray's turn is drawn from the game's random sequence as it always was, so a run
    // of the game takes the same course; it tips the spray off the surface's normal.
    const engine::Quaternion drawn = engine::Random::Shared().Rotation();
    if (EffectPool* pool = EffectPool::Current()) {
        const engine::Quaternion outwards = engine::Angles::LookRotation(hit.normal);
        pool->Spawn(EEffect::Blood, hit.point, engine::Angles::Slerp(outwards, drawn, kSprayTip));
        return;
    }
    engine::World& world = GetWorld();
    engine::SceneObject& effect = world.Instantiate(_agentParticles->Root(), hit.point, drawn);
    world.Destroy(effect, kAgentHitEffectSeconds);
}

void GunController::PlaySound(ESound sound, float volume) {
    if (_soundPlayer != nullptr) _soundPlayer->Play(sound, volume);
}

void GunController::RecoilTween() {
    if (!_isTweensAllowed) return;
    _recoilFX = engine::Tween::Sequence();
    if (engine::Camera* camera = _camera.Get()) {
        engine::Transform& cameraTransform = camera->GetTransform();
        const float angle = _rootConfig->RecoilTweenAngleAddon;
        _recoilFX.Append(engine::Tween::RotateLocal(cameraTransform,
                                                    engine::Angles::AngleAxis(-angle, engine::Axis::Right),
                                                    _rootConfig->RecoilTweenDuration)
                             .SetRelative()
                             .SetEase(_rootConfig->RecoilTweenEase));
        _recoilFX.Append(engine::Tween::RotateLocal(cameraTransform,
                                                    engine::Angles::AngleAxis(angle, engine::Axis::Right),
                                                    _rootConfig->RecoilTweenBackDuration)
                             .SetRelative()
                             .SetEase(engine::Ease::InOutSine));
    } else {
        // No camera to kick, but the recoil still takes its time and ends as usual: the last
        // bullet's recoil is what brings the scope down and starts the reload.
        _recoilFX.AppendInterval(_rootConfig->RecoilTweenDuration + _rootConfig->RecoilTweenBackDuration);
    }
    _recoilFX.AppendCallback([this] {
        _recoilFX = {};
        if (_ammo == 0) ZoomOut(1.0f);
    });
    _recoilFX.SetLink(*this);
}

}  // namespace game
