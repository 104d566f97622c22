#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorParameter.h"
#include "engine/animation/AnimatorState.h"
#include "engine/animation/AnimatorTransition.h"

namespace engine {

class Animator;
class AnimatorControllerBuilder;

/// An animator controller asset: parameters, states with their clips, transitions and the
/// default state. It is immutable once built (AnimatorControllerBuilder) and shared by
/// every animator that plays it, so per-animator values live in the Animator.
class AnimatorController {
public:
    // --- Identity ---------------------------------------------------------------------------
    /// The asset's name, for messages.
    const std::string& Name() const { return _name; }

    // --- Contents ---------------------------------------------------------------------------
    /// Every parameter, in authored order.
    const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
    /// Every state, in authored order; clip events are sorted by time.
    const std::vector<AnimatorState>& States() const { return _states; }
    /// Every transition, in authored order (the order they are tried in).
    const std::vector<AnimatorTransition>& Transitions() const { return _transitions; }
    /// Index of the state an animator starts in.
    int DefaultState() const { return _defaultState; }
    /// Path of every bone some state's clip poses, each once, in order of first appearance.
    const std::vector<std::string>& BonePaths() const { return _bonePaths; }

    // --- Lookups ----------------------------------------------------------------------------
    /// Index of the parameter named `name`, or -1.
    int FindParameter(std::string_view name) const;
    /// Index of the state named `name`, or -1.
    int FindState(std::string_view name) const;

private:
    friend class Animator;
    friend class AnimatorControllerBuilder;

    // Names resolved to indices once, so playback never looks a name up.
    struct CompiledState {
        int speedParameter = -1;
        int cycleOffsetParameter = -1;
        std::vector<int> transitions;  // indices into _transitions leaving this state
        std::vector<int> boneCurves;   // per entry of _bonePaths: index into clip.bones, or -1
    };
    struct CompiledTransition {
        int to = -1;
        int trigger = -1;
    };

    AnimatorController() = default;

    std::string _name;
    std::vector<AnimatorParameter> _parameters;
    std::vector<AnimatorState> _states;
    std::vector<AnimatorTransition> _transitions;
    std::vector<CompiledState> _compiledStates;
    std::vector<CompiledTransition> _compiledTransitions;
    std::vector<int> _anyStateTransitions;
    std::vector<std::string> _bonePaths;
    int _defaultState = 0;
};

}  // namespace engine
