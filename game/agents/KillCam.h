#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/SubscriptionBag.h"
#include "game/gun/GunController.h"

namespace engine {
class Button;
class Camera;
class SceneObject;
}  // namespace engine

namespace game {

class IGameController;

/// The kill cam: when a shot is fired that will kill the level's last enemy, the view leaves
/// the firing position and follows the bullet in slow motion, holds on the hit for a moment,
/// and comes back to the firing position before the victory window opens. A tap anywhere
/// skips it.
///
/// It changes what is seen and how fast game time runs against real time, never the game's
/// course: the slow motion is a time scale, so every timer, tween and delay (the victory's
/// 2 seconds of game time among them) runs the same in game time; the view is a camera of
/// its own, so the level's camera (the aim, the recoil, what a shot hits) is never moved and
/// stays the main camera; it is only left undrawn meanwhile.
/// It plays only when GameSettings::KillCamWanted() says so.
class KillCam : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(KillCam)
public:
    // --- Timing and framing ---------------------------------------------------------------
    /// The time scale while the kill cam plays: one frame in SlowFrameRatio.
    static constexpr int SlowFrameRatio = 4;
    static constexpr float SlowTimeScale = 1.0f / static_cast<float>(SlowFrameRatio);
    /// Seconds of game time the view holds on the hit before it goes back (well inside the
    /// victory's 2 seconds).
    static constexpr float HoldSeconds = 0.4f;
    /// How far behind and above the bullet the view follows it, world units.
    static constexpr float FollowBehind = 2.2f;
    static constexpr float FollowAbove = 0.3f;
    /// How far the view drifts back from the hit while it holds, world units.
    static constexpr float HoldPullBack = 1.5f;
    /// Vertical field of view of the kill cam, degrees.
    static constexpr float FieldOfViewDegrees = 40.0f;

    // --- State ----------------------------------------------------------------------------
    /// True while the kill cam shows.
    bool IsPlaying() const { return _playing; }
    /// Ends the kill cam at once: the level's camera shows again and the time scale goes back.
    void Skip();
    /// The camera the kill cam draws through (disabled while it does not play).
    engine::Camera* ViewCamera() const;

    // --- Editor fields --------------------------------------------------------------------
    /// What is shown over the view while the kill cam plays (bars, caption, the skip area).
    engine::Ref<engine::SceneObject> view;
    /// The press anywhere that skips it.
    engine::Ref<engine::Button> skipButton;

    static void DescribeFields(engine::FieldSet<KillCam>& f);
    /// Takes the level's camera, the gun and the level-run controller.
    void Inject(engine::Injector& injector) override;

protected:
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    void Begin(const FinalShot& shot);
    /// Follows the shot for one frame; ends the kill cam when its time is up.
    void PlayFrame();
    /// Gives the level's camera and interface back; the slow motion ends in the same frame
    /// or, when it must wait for a whole number of normal frames, a few frames later.
    void End();
    /// Sets the time scale back once the slow frames add up to whole normal frames.
    void EndSlowMotionWhenAligned();
    /// Places the view behind the bullet, or on the hit once the bullet has arrived.
    void Frame();
    /// Hides (or shows again) the interface that belongs to the firing position.
    void HideFiringInterface(bool hide);

    engine::Ref<engine::Camera> _levelCamera;
    engine::Ref<engine::Camera> _camera;
    GunController* _gun = nullptr;
    IGameController* _gameController = nullptr;
    engine::SubscriptionBag _subscriptions;

    bool _playing = false;
    bool _slow = false;  // the kill cam's slow motion is on
    int _slowFrames = 0;  // frames that ran at it
    FinalShot _shot;
    engine::Vector3 _direction{0.0f, 0.0f, 1.0f};
    float _flown = 0.0f;   // game seconds since the shot
    float _held = -1.0f;   // game seconds since the bullet arrived; below 0 while it flies
    float _hudAlpha = 1.0f;
    bool _hudBlocked = true;
    bool _barsWereShown = false;
};

}  // namespace game
