/*
 * Relays animation callbacks as events, withholding shot-react ends until their count reaches two
 * and shots raised early in a cross-fade.
 */
#include "game/agents/AgentAnimEventsListener.h"

#include "engine/animation/Animator.h"
#include "engine/di/Injector.h"
#include "game/agents/AgentView.h"

namespace game {

namespace {
// Shot events raised up to this far into a base-layer cross-fade do not fire.
constexpr float kShotFadeThreshold = 0.7f;
}  // namespace

void AgentAnimEventsListener::Inject(engine::Injector& injector) {
    _agentView = &injector.Resolve<AgentView>();
    _animator = &injector.Resolve<engine::Animator>();
}

void AgentAnimEventsListener::OnStart() {
    // An offset above 0.5 starts at 0, so the second end raises the event; otherwise, or without a
    // view, the first does.
    _shotReactCount = _agentView != nullptr && _agentView->AnimationOffset() > 0.5f ? 0 : 1;
}

void AgentAnimEventsListener::OnShotReactAnimEnd() {
    ++_shotReactCount;
    // The count is not reset here, so later ends raise the event too.
    if (_shotReactCount >= 2) onShotReactAnimEnd.Raise();
}

void AgentAnimEventsListener::OnGetHitAnimEnd() { onShotReactAnimEnd.Raise(); }

void AgentAnimEventsListener::OnShot() {
    if (_animator != nullptr && _animator->IsInTransition() && _animator->TransitionNormalizedTime() <= kShotFadeThreshold) {
        return;
    }
    onShot.Raise();
}

}  // namespace game
