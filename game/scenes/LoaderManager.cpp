/*
 * Starts a single background load in the first frame, then polls it once per frame from a routine
 * that copies its progress into the fill bar. Activation is allowed before polling begins, so
 * nothing here has to trigger the switch.
 */
#include "game/scenes/LoaderManager.h"

#include <memory>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

namespace game {

void LoaderManager::DescribeFields(engine::FieldSet<LoaderManager>& f) {
    f.Optional("fillBar", &LoaderManager::fillBar);
}

void LoaderManager::OnStart() {
    if (engine::Image* bar = fillBar.Get()) bar->SetFillAmount(0.0f);
    StartRoutine(LoaderAnim());
}

engine::Routine LoaderManager::LoaderAnim() {
    std::shared_ptr<engine::SceneLoadOperation> operation =
        GetWorld().GetModule<engine::SceneManager>().LoadSceneAsync(GameSceneBuildIndex);
    operation->SetAllowSceneActivation(true);
    for (;;) {
        // Read once: the worker moves the progress between any two reads.
        const float progress = operation->Progress();
        if (progress >= 1.0f) break;
        if (engine::Image* bar = fillBar.Get()) bar->SetFillAmount(progress);
        co_await engine::WaitForEndOfFrame{};
    }
    // The loop ends without drawing the finished value, so the bar is filled here.
    if (engine::Image* bar = fillBar.Get()) bar->SetFillAmount(1.0f);
}

}  // namespace game
