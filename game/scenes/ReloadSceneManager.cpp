#include "game/scenes/ReloadSceneManager.h"

#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"

namespace game {

namespace {
ReloadSceneManager* g_current = nullptr;
}  // namespace

ReloadSceneManager* ReloadSceneManager::Current() { return g_current; }

void ReloadSceneManager::DescribeFields(engine::FieldSet<ReloadSceneManager>& f) {
    f.Optional("blackPatch", &ReloadSceneManager::blackPatch);
}

void ReloadSceneManager::OnCreate() { g_current = this; }

void ReloadSceneManager::OnDestroy() {
    if (g_current == this) g_current = nullptr;
}

void ReloadSceneManager::Inject(engine::Injector& injector) { _gameController = injector.TryResolve<IGameController>(); }

void ReloadSceneManager::StartPreload() {
    engine::World& world = GetWorld();
    _plan = _gameController != nullptr ? _gameController->PlanNextCopy() : NextCopyPlan{};
    preloadingNextScene = world.GetModule<engine::SceneManager>().LoadSceneAsync(world.ActiveScene().Name(), _plan.Preparation());
    preloadingNextScene->SetAllowSceneActivation(false);
    _plannedCopy = preloadingNextScene;
}

void ReloadSceneManager::OnStart() {
    StartPreload();
    if (engine::Image* patch = blackPatch.Get()) {
        patch->Owner().SetActive(true);
        FadePatch(*patch, 1.0f, 0.0f);
    }
    _unFade = StartRoutine(DelayedUnFade());
}

engine::Routine ReloadSceneManager::DelayedUnFade() {
    co_await engine::WaitForRealSeconds{UnFadeDelaySeconds};
    engine::Image* patch = blackPatch.Get();
    if (patch == nullptr) co_return;
    patch->Owner().SetActive(true);
    engine::Ref<engine::SceneObject> patchObject(patch->Owner());
    FadePatch(*patch, 0.0f, FadeSeconds).OnComplete([patchObject] {
        if (engine::SceneObject* object = patchObject.Get()) object->SetActive(false);
    });
    // Input reaches the game while the patch is still fading, not only once it is gone.
    patch->SetRaycastTarget(false);
}

void ReloadSceneManager::ReloadScene() {
    // A fade-out still to come would uncover the scene that is about to be replaced.
    StopRoutine(_unFade);
    if (engine::Image* patch = blackPatch.Get()) {
        patch->SetRaycastTarget(true);
        patch->Owner().SetActive(true);
        FadePatch(*patch, 1.0f, FadeSeconds);
    }
    // The level to play is settled by now: a copy without it is replaced at once, so that
    // its preparation has the whole wait before the switch.
    if (preloadingNextScene) EnsurePreloadHoldsLevelToPlay();
    StartRoutine(DelayedReload());
}

void ReloadSceneManager::EnsurePreloadHoldsLevelToPlay() {
    // A level picked outside the plan (an older one from the level list, say) is not in the
    // copy held back: a new copy that holds it is prepared, and the switch waits for it.
    if (preloadingNextScene != _plannedCopy || _gameController == nullptr) return;
    if (_plan.Holds(_gameController->LevelIndex())) return;
    GetWorld().GetModule<engine::SceneManager>().Abandon(preloadingNextScene);
    StartPreload();
}

engine::Routine ReloadSceneManager::DelayedReload() {
    co_await engine::WaitForRealSeconds{ReloadDelaySeconds};
    // Null only when the first-frame load could not be started (the error is logged there).
    if (!preloadingNextScene) co_return;
    EnsurePreloadHoldsLevelToPlay();  // the level may have been changed during the wait
    preloadingNextScene->SetAllowSceneActivation(true);
}

engine::TweenHandle ReloadSceneManager::FadePatch(engine::Image& patch, float alpha, float seconds) {
    // Killed without completing, so a fade-out replaced by a reload never hides the patch.
    engine::Tween::Kill(&patch);
    engine::Image* image = &patch;
    return engine::Tween::Float(
               image, [image] { return image->Alpha(); }, [image](float a) { image->SetAlpha(a); }, alpha, seconds)
        .SetLink(patch);
}

}  // namespace game
