#pragma once

#include <string>
#include <utility>

#include "engine/animation/AnimatorState.h"

namespace engine {

/// Fills in one state of an AnimatorControllerBuilder, call by call. It refers into the
/// builder, so it stays valid while the builder lives.
class AnimatorStateBuilder {
public:
    /// Edits `state`, which the builder owns.
    explicit AnimatorStateBuilder(AnimatorState& state) : _state(state) {}

    /// Sets the state's own playback multiplier.
    AnimatorStateBuilder& Speed(float multiplier) {
        _state.speed = multiplier;
        return *this;
    }
    /// Multiplies the state's speed by the float parameter `parameter`.
    AnimatorStateBuilder& SpeedParameter(std::string parameter) {
        _state.speedParameter = std::move(parameter);
        return *this;
    }
    /// Enters the state (through transitions) at the normalised time held by `parameter`.
    AnimatorStateBuilder& CycleOffsetParameter(std::string parameter) {
        _state.cycleOffsetParameter = std::move(parameter);
        return *this;
    }
    /// Adds an event at `timeSeconds` on the clip that calls `operation` with `argument`.
    AnimatorStateBuilder& Event(float timeSeconds, std::string operation, AnimationEventArgument argument = {}) {
        _state.clip.events.push_back(AnimationEvent{timeSeconds, std::move(operation), std::move(argument)});
        return *this;
    }

    /// Adds the keyframes of one bone to the state's clip.
    AnimatorStateBuilder& Bone(BoneCurve curve) {
        _state.clip.bones.push_back(std::move(curve));
        return *this;
    }

private:
    AnimatorState& _state;
};

}  // namespace engine
