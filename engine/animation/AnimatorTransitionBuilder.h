#pragma once

#include <string>
#include <utility>

#include "engine/animation/AnimatorTransition.h"

namespace engine {

/// Fills in one transition of an AnimatorControllerBuilder, call by call. It refers into
/// the builder, so it stays valid while the builder lives.
class AnimatorTransitionBuilder {
public:
    /// Edits `transition`, which the builder owns.
    explicit AnimatorTransitionBuilder(AnimatorTransition& transition) : _transition(transition) {}

    /// Takes the transition when the trigger `parameter` is set (and consumes it).
    AnimatorTransitionBuilder& Trigger(std::string parameter) {
        _transition.trigger = std::move(parameter);
        return *this;
    }
    /// Waits until the source state reaches `normalizedTime` (1 = end of its first cycle).
    AnimatorTransitionBuilder& ExitTime(float normalizedTime) {
        _transition.exitTime = normalizedTime;
        return *this;
    }
    /// Sets the cross-fade length, in seconds.
    AnimatorTransitionBuilder& Duration(float seconds) {
        _transition.duration = seconds;
        return *this;
    }
    /// For any-state transitions: whether it may restart the state already playing.
    AnimatorTransitionBuilder& CanTransitionToSelf(bool allowed) {
        _transition.canTransitionToSelf = allowed;
        return *this;
    }

private:
    AnimatorTransition& _transition;
};

}  // namespace engine
