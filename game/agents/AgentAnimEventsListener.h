#pragma once

#include "engine/animation/AnimationEventReceiverOf.h"
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/Signal.h"

namespace engine {
class Animator;
}

namespace game {

class AgentView;

/// Receives the animation events of an agent's clips and turns them into the two signals its
/// state machine listens to: the end of a reaction, and the moment a shot leaves the gun.
/// Sits on the object that carries the agent's animator.
class AgentAnimEventsListener : public engine::Component,
                                public engine::AnimationEventReceiverOf<AgentAnimEventsListener>,
                                public engine::IInjectable {
    LONGSHOT_COMPONENT(AgentAnimEventsListener)
public:
    static void DescribeAnimationEvents(engine::AnimationEventSet<AgentAnimEventsListener>& e) {
        e.On("OnShotReactAnimEnd", &AgentAnimEventsListener::OnShotReactAnimEnd)
            .On("OnGetHitAnimEnd", &AgentAnimEventsListener::OnGetHitAnimEnd)
            .On("OnShot", &AgentAnimEventsListener::OnShot);
    }

    /// A reaction (to the first shot heard, or to a hit) has ended.
    engine::Signal<> onShotReactAnimEnd;
    /// The shooting clip reached the moment of a shot.
    engine::Signal<> onShot;

    // --- Animation-event operations ----------------------------------------------------------
    /// End of the shot-reaction clip: reported from the second end on, or from the first
    /// for agents whose animation offset is at most 0.5.
    void OnShotReactAnimEnd();
    /// End of the hit-reaction clip: always reported.
    void OnGetHitAnimEnd();
    /// A shot of the shooting clip: dropped during the first 70 percent of a cross-fade.
    void OnShot();

    /// Shot-reaction ends counted so far, plus the head start.
    int ShotReactCount() const { return _shotReactCount; }

    /// Takes the agent's view and animator from the agent's context.
    void Inject(engine::Injector& injector) override;

protected:
    void OnStart() override;

private:
    AgentView* _agentView = nullptr;
    engine::Animator* _animator = nullptr;
    int _shotReactCount = 0;
};

}  // namespace game
