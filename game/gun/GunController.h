#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstancePool.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/di/IInitializable.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/time/TimerQueue.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/TweenHandle.h"
#include "game/core/EGunState.h"
#include "game/core/ESound.h"

namespace engine {
class Camera;
class CanvasGroup;
class Collider;
class Image;
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace game {

class IGameController;
class IWeaponsManager;
class SoundPlayer;
struct RootConfig;

/// The player's rifle: its state, the scope zoom, the magazine and reload, and the shot.
/// A shot that will kill the level's last enemy, known when it is fired: the bullet visual
/// flying to the hit and where it will strike. The kill cam follows it.
struct FinalShot {
    /// The bullet visual in flight (gone or back in its pool once it has arrived).
    engine::Ref<engine::SceneObject> bullet;
    /// Where the bullet leaves from and where it strikes, world units.
    engine::Vector3 from;
    engine::Vector3 to;
    /// Seconds of game time the bullet takes to arrive.
    float flightSeconds = 0.0f;
};

class GunController : public engine::Component, public engine::IInitializable, public engine::IInjectable {
    LONGSHOT_COMPONENT(GunController)
public:
    GunController();
    ~GunController() override;

    static void DescribeFields(engine::FieldSet<GunController>& f);

    // --- Scene-wide access -------------------------------------------------------------------
    /// The scene's gun, for callers outside the container; nullptr before Initialize and
    /// after the gun is destroyed.
    static GunController* Current();

    // --- Notifications -----------------------------------------------------------------------
    /// Raised on every release of the fire button while the scope is up (agents hear it).
    engine::Signal<> OnShot;
    /// Raised when a bullet arrives at something that cannot be damaged: the hit and the ray.
    engine::Signal<std::pair<engine::RaycastHit, engine::Ray>> OnMiss;
    /// Raised when a bullet strikes a living figure: true when that hit killed it.
    engine::Signal<bool> OnTargetHit;
    /// Raised as a shot is fired whose hit will kill the level's last enemy (an enemy is
    /// left alone, no defeat is under way, and the ray struck it in the head or for its
    /// remaining health); at most once per level.
    engine::Signal<FinalShot> OnFinalShot;
    /// The rifle's state; starts at None.
    engine::ObservableValue<EGunState>& State() { return _state; }
    /// True when the magazine is empty.
    bool IsOutOfAmmo() const { return _ammo == 0; }
    /// Bullets left in the magazine.
    int Ammo() const { return _ammo; }

    // --- Editor-set widgets shared with the look controller ------------------------------------
    /// The aim button's image: visible with the scope down, faded out with it up, grey while
    /// the magazine is empty.
    engine::Ref<engine::Image> _aimButton;
    /// The move buttons, faded in while the player drags to look.
    std::vector<engine::Ref<engine::Image>> _moveButtons;

    // --- Operations ----------------------------------------------------------------------------
    /// The container's start step: publishes Current, sets the normal view, reloads at once.
    void Initialize() override;
    /// Fetches the camera, controllers, sound player and config.
    void Inject(engine::Injector& injector) override;
    /// Press of the fire button: cancels a pending zoom-out and raises the scope.
    void OnPointerDown();
    /// Release of the fire button: fires while the scope is up, else brings it down.
    void OnPointerUp();
    /// Refills the magazine through the HUD's reload bar (0.01 s when `_instant`, else the
    /// selected rifle's Cooldown).
    void ReloadAmmo(bool _instant);
    /// Brings the scope down over ZoomOutDuration times `durationMultiplier` (0: at once).
    void ZoomOut(float durationMultiplier);
    /// Brings the scope down without firing (the HUD's close-aim button).
    void TempZoomOut();
    /// Fades every move button to the alpha `endValue` over `duration` seconds.
    void FadeMoveButtons(float endValue, float duration);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // One shot in flight: the bullet visual and what the ray hit, held as references so a
    // target destroyed while the bullet flies is seen as gone rather than dangling. It
    // travels inside the bullet tween's completion, so a shot allocates no record of its own.
    struct ShotRecord {
        engine::Ref<engine::SceneObject> bullet;
        engine::RaycastHit hit;
        engine::Ray ray;
        engine::Ref<engine::Collider> collider;
        engine::Ref<engine::Transform> transform;
        engine::Ref<engine::Rigidbody> rigidbody;
    };

    void Clear();
    void KillAllTweens();
    void KillZoomTweens();
    void ZoomIn();
    void DelayedZoomOut();
    float DurationAdjustment() const;
    void TweenFov(float horizontalFov, float duration, engine::Ease ease);
    void StartReloadCooldown();
    void Shot();
    void Raycast();
    void RecoilTween();
    void ResolveHit(const ShotRecord& record);
    /// True when the hit of a shot now being fired will kill the level's last enemy.
    bool KillsLastEnemy(const ShotRecord& record) const;
    void PlaySound(ESound sound, float volume = 1.0f);
    void SprayBlood(const engine::RaycastHit& hit);
    void FadeImage(const engine::Ref<engine::Image>& image, float endValue, float duration);
    engine::TweenHandle FadeOverlay(float endValue, float duration);
    const void* OverlayKey() const;
    void SetOverlayActive(bool active);
    void SetAimButtonColor(float grey);
    void SwitchDamageIndicators(bool zoomed);

    engine::ObservableValue<EGunState> _state{EGunState::None};

    // Editor-set.
    engine::Ref<engine::CanvasGroup> _aimScreen;
    engine::Ref<engine::Image> _smallAim;
    std::shared_ptr<engine::Template> _bulletTemplate;
    std::unique_ptr<engine::InstancePool> _bulletVisuals;  // copies of _bulletTemplate, reused shot after shot
    std::shared_ptr<engine::Template> _agentParticles;

    // Injected.
    engine::Ref<engine::Camera> _camera;
    IGameController* _gameController = nullptr;
    IWeaponsManager* _weaponsManager = nullptr;
    SoundPlayer* _soundPlayer = nullptr;
    const RootConfig* _rootConfig = nullptr;

    engine::SubscriptionBag _lifetimeDisposables;
    engine::TimerHandle _timerBeforeZoomOut;
    engine::TweenHandle _fovTween;
    bool _isTweensAllowed = true;
    engine::SequenceHandle _recoilFX;
    int _ammo = 0;
    int _hitLayer = 0;
    bool _finalShotFired = false;  // OnFinalShot was raised in this level
    // Stands in for the overlay's alpha when no overlay is authored, so the zoom still
    // reaches its end state.
    float _overlayAlphaFallback = 0.0f;

    static GunController* _current;
};

}  // namespace game
