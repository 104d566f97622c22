#pragma once

#include <optional>
#include <string>

namespace engine {

/// A cross-fade from one state (or from any state) to another, taken when its conditions
/// hold: its trigger is set and, when it has one, the source state has reached its exit time.
struct AnimatorTransition {
    /// Name of the source state; ignored when `fromAnyState` is set.
    std::string from;
    /// Name of the target state.
    std::string to;
    /// Trigger parameter that starts it, consumed when it is taken; empty for none (then an
    /// exit time is required).
    std::string trigger;
    /// Normalised time of the source state (1 = the end of its first cycle) it waits for.
    std::optional<float> exitTime;
    /// Length of the cross-fade, in seconds of the animator's time; 0 switches at once.
    float duration = 0.0f;
    /// True when it can be taken from whatever state is playing.
    bool fromAnyState = false;
    /// For any-state transitions: whether it may restart the state that is already playing.
    bool canTransitionToSelf = true;
};

}  // namespace engine
