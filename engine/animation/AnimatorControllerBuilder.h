#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateBuilder.h"
#include "engine/animation/AnimatorTransitionBuilder.h"

namespace engine {

/// Puts an AnimatorController together from code or from a content file, then checks and
/// freezes it. Names are resolved at Build, so parts may be added in any order.
///
///     AnimatorControllerBuilder b("Agent");
///     b.AddTrigger("Shooting").AddFloat("ShootingSpeedMul", 0.5f);
///     b.AddState("Idle", 2.0f, true);
///     b.AddState("Shoot", 1.0f, true).SpeedParameter("ShootingSpeedMul").Event(0.4f, "OnShot");
///     b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(0.2f);
///     std::shared_ptr<const AnimatorController> controller = b.Build();
class AnimatorControllerBuilder {
public:
    /// Starts a controller named `name` (the name appears in messages).
    explicit AnimatorControllerBuilder(std::string name = "AnimatorController");

    // --- Parameters -------------------------------------------------------------------------
    /// Adds a float parameter starting at `defaultValue`.
    AnimatorControllerBuilder& AddFloat(std::string name, float defaultValue = 0.0f);
    /// Adds a trigger parameter.
    AnimatorControllerBuilder& AddTrigger(std::string name);

    // --- States -----------------------------------------------------------------------------
    /// Adds a state playing a clip of `lengthSeconds`, looping or not. The first state
    /// added is the default unless SetDefaultState says otherwise.
    AnimatorStateBuilder AddState(std::string name, float lengthSeconds, bool loop);
    /// Adds a fully described state.
    AnimatorStateBuilder AddState(AnimatorState state);
    /// Makes the state named `name` the one animators start in.
    AnimatorControllerBuilder& SetDefaultState(std::string name);

    // --- Transitions ------------------------------------------------------------------------
    /// Adds a transition from the state `from` to the state `to`.
    AnimatorTransitionBuilder AddTransition(std::string from, std::string to);
    /// Adds a transition to `to` that can be taken from whatever state is playing. Any-state
    /// transitions are tried before the playing state's own.
    AnimatorTransitionBuilder AddAnyStateTransition(std::string to);
    /// Adds a fully described transition.
    AnimatorTransitionBuilder AddTransition(AnimatorTransition transition);

    // --- Result -----------------------------------------------------------------------------
    /// Checks everything and returns the finished asset. Throws std::invalid_argument naming
    /// the controller and the first problem: duplicate or unknown names, a parameter of the
    /// wrong kind, a clip length not above 0, an event outside its clip, a negative speed or
    /// fade, a transition without any condition, no state at all.
    std::shared_ptr<const AnimatorController> Build() const;

private:
    // The checks and compilation Build runs, in this order; each throws as Build says.
    [[noreturn]] void Fail(const std::string& problem) const;
    void CheckParameters(const AnimatorController& c) const;
    int ParameterOfType(const AnimatorController& c, const std::string& name, AnimatorParameterType type,
                        const std::string& where) const;
    void CompileState(AnimatorController& c, std::size_t index) const;
    void CompileBone(AnimatorController& c, AnimatorState& state, std::size_t bone, const std::string& where) const;
    void CompileBoneCurves(AnimatorController& c) const;
    void CompileTransitions(AnimatorController& c) const;

    std::string _name;
    std::vector<AnimatorParameter> _parameters;
    std::deque<AnimatorState> _states;  // deque: step builders keep references into it
    std::deque<AnimatorTransition> _transitions;
    std::string _defaultState;
};

}  // namespace engine
