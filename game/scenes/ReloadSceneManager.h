#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/scene/SceneLoadOperation.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Image.h"
#include "game/core/IGameController.h"

namespace game {

/// Makes reloading the game scene quick and hidden. From its first frame it keeps the next
/// copy of the active scene loading in the background, held back; it covers the start of
/// each copy with a black patch that fades out, and on a reload fades the patch back in
/// and lets the preloaded copy take over.
///
/// Waits run on real time so that a reload asked for while the game is paused (time scale
/// 0) still happens; the fades run on scaled time like every other tween.
class ReloadSceneManager : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(ReloadSceneManager)

public:
    // --- Timing ---------------------------------------------------------------------------
    /// Real seconds the patch stays opaque at the start of a copy.
    static constexpr float UnFadeDelaySeconds = 0.15f;
    /// Scaled seconds of each fade of the patch, in or out.
    static constexpr float FadeSeconds = 0.4f;
    /// Real seconds between a reload request and the release of the preloaded copy.
    static constexpr float ReloadDelaySeconds = 0.4f;

    // --- Singleton ------------------------------------------------------------------------
    /// The instance of the running game scene, or nullptr when none is loaded.
    static ReloadSceneManager* Current();

    // --- Editor fields --------------------------------------------------------------------
    /// Black full-screen image above every other interface element (optional): its alpha
    /// is faded and its pointer-blocking flag switched.
    engine::Ref<engine::Image> blackPatch;
    /// The held-back background load of the next copy of the active scene, started on the
    /// first frame (null before).
    std::shared_ptr<engine::SceneLoadOperation> preloadingNextScene;

    // --- Operations -----------------------------------------------------------------------
    /// Fades the patch in and switches to the preloaded copy of the scene 0.4 s of real
    /// time later.
    void ReloadScene();

    /// Takes the level-run controller from the container when there is one: the copy preloaded
    /// then keeps only the levels a reload may ask for (IGameController::PlanNextCopy).
    void Inject(engine::Injector& injector) override;

    /// Declares the editor fields.
    static void DescribeFields(engine::FieldSet<ReloadSceneManager>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine DelayedUnFade();
    engine::Routine DelayedReload();
    /// Replaces any running fade of the patch by one to `alpha` over `seconds`.
    engine::TweenHandle FadePatch(engine::Image& patch, float alpha, float seconds);

    /// Starts the held-back load of the next copy as the controller plans it.
    void StartPreload();
    /// Replaces the held-back copy by a new one when the level the controller now names is
    /// not among those the copy kept.
    void EnsurePreloadHoldsLevelToPlay();

    engine::RoutineHandle _unFade;
    IGameController* _gameController = nullptr;
    /// The plan the held-back copy was started with, and that copy (a copy started elsewhere,
    /// as the developer's reload from files does, keeps every level).
    NextCopyPlan _plan;
    std::shared_ptr<engine::SceneLoadOperation> _plannedCopy;
};

}  // namespace game
