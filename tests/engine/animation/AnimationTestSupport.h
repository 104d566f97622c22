/*
 * Gives animator tests components that sit on the same object as an Animator and keep what its
 * events did. A receiving component ties event names to its own private methods in a static
 * description, and those methods leave their results in public data that a test reads after
 * stepping the world. The recorder also samples the clock and the animator during the call, so a
 * test can tell on which frame and how far into a fade an event arrived.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/AnimationEventReceiverOf.h"
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace animtest {

/// One call of an animation-event operation, with what the animator showed at that moment.
struct Call {
    std::string operation;
    // Text form of the argument, empty for an operation without one. std::to_string writes six
    // decimals, so a float of 0.5 is kept as 0.500000.
    std::string argument;
    std::int64_t frame = 0;
    bool inTransition = false;
    float transitionTime = 0.0f;
};

/// Answers the game's event names plus a few for arguments and failures, and writes down
/// each call.
class EventRecorder : public engine::Component, public engine::AnimationEventReceiverOf<EventRecorder> {
    LONGSHOT_COMPONENT(EventRecorder)
public:
    static void DescribeAnimationEvents(engine::AnimationEventSet<EventRecorder>& e) {
        e.On("OnShot", &EventRecorder::OnShot)
            .On("OnShotReactAnimEnd", &EventRecorder::OnShotReactAnimEnd)
            .On("Mark", &EventRecorder::Mark)
            .On("Scale", &EventRecorder::Scale)
            .On("Count", &EventRecorder::Count)
            .On("Throw", &EventRecorder::Throw);
    }

    // In order of arrival, since Write only appends.
    std::vector<Call> calls;

    int CountOf(const std::string& operation) const {
        int n = 0;
        for (const Call& c : calls) n += c.operation == operation ? 1 : 0;
        return n;
    }

private:
    void Write(std::string operation, std::string argument = {}) {
        // Looked up on each call, so the recorder may be added before the animator. Without an
        // animator the call is still recorded, with no transition and a time of 0.
        const auto* animator = GetComponent<engine::Animator>();
        calls.push_back(Call{std::move(operation), std::move(argument), GetWorld().GetClock().FrameCount(),
                             animator != nullptr && animator->IsInTransition(),
                             animator != nullptr ? animator->TransitionNormalizedTime() : 0.0f});
    }
    void OnShot() { Write("OnShot"); }
    void OnShotReactAnimEnd() { Write("OnShotReactAnimEnd"); }
    void Mark(const std::string& label) { Write("Mark", label); }
    void Scale(float value) { Write("Scale", std::to_string(value)); }
    void Count(int value) { Write("Count", std::to_string(value)); }
    void Throw() {
        // Recorded before the exception leaves the method, so a test can see that the call was
        // made although it failed.
        Write("Throw");
        throw std::runtime_error("boom");
    }
};

/// Answers only the hit-reaction end.
class HitListener : public engine::Component, public engine::AnimationEventReceiverOf<HitListener> {
    LONGSHOT_COMPONENT(HitListener)
public:
    static void DescribeAnimationEvents(engine::AnimationEventSet<HitListener>& e) {
        e.On("OnGetHitAnimEnd", &HitListener::OnGetHitAnimEnd);
    }
    int hits = 0;

private:
    void OnGetHitAnimEnd() { ++hits; }
};

/// A component that takes no animation events at all.
class Bystander : public engine::Component {
    LONGSHOT_COMPONENT(Bystander)
};

}  // namespace animtest
