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
    engine::SceneManager& scenes = GetWorld().GetModule<engine::SceneManager>();
    // The copy holds only the levels the run can start with, so the first, cold preparation
    // builds one level rather than all of them.
    NextCopyPlan plan = Plan();
    std::shared_ptr<engine::SceneLoadOperation> operation = scenes.LoadSceneAsync(GameSceneBuildIndex, plan.Preparation());
    operation->SetAllowSceneActivation(true);
    for (;;) {
        // Read once: the worker moves the progress between any two reads.
        const float progress = operation->Progress();
        if (progress >= 1.0f) break;
        // Asked again up to the end of the frame of the switch: a level to start with that
        // the copy went without (the saved progress changed meanwhile) gets a copy that holds
        // it, and the switch waits for that one.
        if (!plan.levelIndices.empty()) {
            if (NextCopyPlan now = Plan(); !plan.HoldsAllOf(now)) {
                scenes.Abandon(operation);
                plan = std::move(now);
                operation = scenes.LoadSceneAsync(GameSceneBuildIndex, plan.Preparation());
                operation->SetAllowSceneActivation(true);
                continue;
            }
        }
        if (engine::Image* bar = fillBar.Get()) bar->SetFillAmount(progress);
        co_await engine::WaitForEndOfFrame{};
    }
    if (engine::Image* bar = fillBar.Get()) bar->SetFillAmount(1.0f);
}

}  // namespace game
