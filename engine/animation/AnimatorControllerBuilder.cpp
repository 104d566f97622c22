/*
 * Collects parameters, states and transitions as plain descriptions, then turns them into a
 * checked controller whose cross-references are indices instead of names. The Add methods only
 * store what they are given; names, ranges and types are examined in Build, which works on copies
 * and throws at the first problem. The compile steps depend on their order: states are compiled
 * first because they also gather the shared list of bone paths, which the bone curve tables are
 * then sized by. Transitions come after the states, since they append themselves to the compiled
 * state they leave.
 */
#include "engine/animation/AnimatorControllerBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

AnimatorControllerBuilder::AnimatorControllerBuilder(std::string name) : _name(std::move(name)) {}

AnimatorControllerBuilder& AnimatorControllerBuilder::AddFloat(std::string name, float defaultValue) {
    _parameters.push_back(AnimatorParameter{std::move(name), AnimatorParameterType::Float, defaultValue});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::AddTrigger(std::string name) {
    _parameters.push_back(AnimatorParameter{std::move(name), AnimatorParameterType::Trigger, 0.0f});
    return *this;
}

// Shorthand for the overload below; speed keeps its default of 1 and both parameter names stay
// empty unless the returned builder sets them.
AnimatorStateBuilder AnimatorControllerBuilder::AddState(std::string name, float lengthSeconds, bool loop) {
    AnimatorState state;
    state.name = std::move(name);
    state.clip.length = lengthSeconds;
    state.clip.loop = loop;
    return AddState(std::move(state));
}

AnimatorStateBuilder AnimatorControllerBuilder::AddState(AnimatorState state) {
    _states.push_back(std::move(state));
    // The returned builder holds a reference to the stored element. Appending to a deque leaves
    // references to its elements valid, so an earlier builder can still be used after more states
    // are added.
    return AnimatorStateBuilder(_states.back());
}

// Only the name is kept, so the state may be added later. A second call replaces the first, and an
// empty name leaves the first added state as the default.
AnimatorControllerBuilder& AnimatorControllerBuilder::SetDefaultState(std::string name) {
    _defaultState = std::move(name);
    return *this;
}

AnimatorTransitionBuilder AnimatorControllerBuilder::AddTransition(std::string from, std::string to) {
    AnimatorTransition transition;
    transition.from = std::move(from);
    transition.to = std::move(to);
    return AddTransition(std::move(transition));
}

// The source name stays empty here; CompileTransitions looks it up only for transitions that are
// not from any state.
AnimatorTransitionBuilder AnimatorControllerBuilder::AddAnyStateTransition(std::string to) {
    AnimatorTransition transition;
    transition.to = std::move(to);
    transition.fromAnyState = true;
    return AddTransition(std::move(transition));
}

AnimatorTransitionBuilder AnimatorControllerBuilder::AddTransition(AnimatorTransition transition) {
    _transitions.push_back(std::move(transition));
    return AnimatorTransitionBuilder(_transitions.back());
}

// Copies the authored parts and sorts and resolves only the copies. The builder itself is
// unchanged, so it can be extended and built again without affecting controllers already handed
// out.
std::shared_ptr<const AnimatorController> AnimatorControllerBuilder::Build() const {
    // The constructor is private so only built, checked controllers exist.
    std::shared_ptr<AnimatorController> controller(new AnimatorController());
    controller->_name = _name;
    controller->_parameters = _parameters;
    controller->_states.assign(_states.begin(), _states.end());
    controller->_transitions.assign(_transitions.begin(), _transitions.end());
    AnimatorController& c = *controller;

    // Runs before anything resolves a parameter name, so that each later lookup has a single
    // possible match.
    CheckParameters(c);
    if (c._states.empty()) Fail("it has no state");
    c._compiledStates.resize(c._states.size());
    for (std::size_t i = 0; i < c._states.size(); ++i) CompileState(c, i);
    // Needs the complete path list, so it waits until the loop above has visited every state.
    CompileBoneCurves(c);
    CompileTransitions(c);
    // With no name given, the index keeps its initial 0, the first state added. An unknown name
    // gives -1, but Fail throws before the controller can be returned with it.
    if (!_defaultState.empty()) {
        c._defaultState = c.FindState(_defaultState);
        if (c._defaultState < 0) Fail("unknown default state '" + _defaultState + "'");
    }
    return controller;
}

// Never returns, so code after a failed check can rely on the condition it tested.
void AnimatorControllerBuilder::Fail(const std::string& problem) const {
    throw std::invalid_argument("animator controller '" + _name + "': " + problem);
}

void AnimatorControllerBuilder::CheckParameters(const AnimatorController& c) const {
    for (std::size_t i = 0; i < c._parameters.size(); ++i) {
        const std::string& name = c._parameters[i].name;
        if (name.empty()) Fail("a parameter has no name");
        // The lookup returns the first match, so a repeated name gives itself away by an earlier
        // index: with "Speed" at 0 and 2, the check at 2 finds 0 and fails.
        if (c.FindParameter(name) != static_cast<int>(i)) Fail("parameter '" + name + "' is declared twice");
    }
}

// Resolves a name to its index and insists on the type. `where` is the prefix that tells the
// reader of the message which state or transition asked for it.
int AnimatorControllerBuilder::ParameterOfType(const AnimatorController& c, const std::string& name,
                                               AnimatorParameterType type, const std::string& where) const {
    const int index = c.FindParameter(name);
    if (index < 0) Fail(where + ": unknown parameter '" + name + "'");
    if (c._parameters[static_cast<std::size_t>(index)].type != type) {
        Fail(where + ": parameter '" + name + "' is not a " + (type == AnimatorParameterType::Float ? "float" : "trigger"));
    }
    return index;
}

void AnimatorControllerBuilder::CompileState(AnimatorController& c, std::size_t i) const {
    AnimatorState& state = c._states[i];
    const std::string where = "state '" + state.name + "'";
    if (state.name.empty()) Fail("a state has no name");
    if (c.FindState(state.name) != static_cast<int>(i)) Fail(where + " is declared twice");
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected too. Infinity passes the first test and is caught by the second.
    if (!(state.clip.length > 0.0f) || !std::isfinite(state.clip.length)) Fail(where + ": clip length must be above 0");
    if (!(state.speed >= 0.0f)) Fail(where + ": speed must not be negative");
    for (const AnimationEvent& event : state.clip.events) {
        // Both ends of the clip are allowed: in a 1 s clip, events at 0 and 1 pass and 1.01 fails.
        // NaN fails as well, which the sort below relies on for a consistent ordering.
        if (!(event.time >= 0.0f && event.time <= state.clip.length)) {
            Fail(where + ": event '" + event.operation + "' lies outside the clip");
        }
        if (event.operation.empty()) Fail(where + ": an event names no operation");
    }
    for (std::size_t b = 0; b < state.clip.bones.size(); ++b) CompileBone(c, state, b, where);
    // Stable: events authored at the same moment fire in authored order.
    std::stable_sort(state.clip.events.begin(), state.clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Both parameter indices start at -1 and stay so when the state names no parameter.
    AnimatorController::CompiledState& compiled = c._compiledStates[i];
    if (!state.speedParameter.empty()) {
        compiled.speedParameter = ParameterOfType(c, state.speedParameter, AnimatorParameterType::Float, where);
    }
    if (!state.cycleOffsetParameter.empty()) {
        compiled.cycleOffsetParameter = ParameterOfType(c, state.cycleOffsetParameter, AnimatorParameterType::Float, where);
    }
}

// Checks one bone's keys, puts them in playback order and registers its path. Changes go to the
// controller's copy of the clip.
void AnimatorControllerBuilder::CompileBone(AnimatorController& c, AnimatorState& state, std::size_t b,
                                            const std::string& where) const {
    BoneCurve& bone = state.clip.bones[b];
    const std::string boneWhere = where + ": bone '" + bone.path + "'";
    if (bone.path.empty()) Fail(where + ": a bone has no path");
    if (bone.path.front() == '/' || bone.path.back() == '/') Fail(boneWhere + ": paths run from the animator's object, without a leading or trailing '/'");
    // Comparing with the earlier bones is enough, as each pair is met when its later member is
    // compiled. One path per clip also means CompileBoneCurves never overwrites an entry.
    for (std::size_t other = 0; other < b; ++other) {
        if (state.clip.bones[other].path == bone.path) Fail(boneWhere + " is keyed twice");
    }
    if (bone.rotations.empty() && bone.positions.empty()) Fail(boneWhere + ": it has no keys");
    auto inClip = [&](float time) { return time >= 0.0f && time <= state.clip.length; };
    for (const RotationKey& key : bone.rotations) {
        if (!inClip(key.time)) Fail(boneWhere + ": a rotation key lies outside the clip");
        if (!std::isfinite(key.value.w) || !std::isfinite(key.value.x) || !std::isfinite(key.value.y) ||
            !std::isfinite(key.value.z)) {
            Fail(boneWhere + ": a rotation key is not a finite rotation");
        }
    }
    for (const PositionKey& key : bone.positions) {
        if (!inClip(key.time)) Fail(boneWhere + ": a position key lies outside the clip");
        if (!std::isfinite(key.value.x) || !std::isfinite(key.value.y) || !std::isfinite(key.value.z)) {
            Fail(boneWhere + ": a position key is not a finite position");
        }
    }
    // Keys may be authored in any order. Those sharing a time keep their authored order, and the
    // checks above have already ruled out NaN times.
    std::stable_sort(bone.rotations.begin(), bone.rotations.end(),
                     [](const RotationKey& a, const RotationKey& k) { return a.time < k.time; });
    std::stable_sort(bone.positions.begin(), bone.positions.end(),
                     [](const PositionKey& a, const PositionKey& k) { return a.time < k.time; });
    // Scales rotations to unit length, so a key of w = 2 with x, y and z at 0 becomes w = 1.
    for (RotationKey& key : bone.rotations) key.value = glm::normalize(key.value);
    // Several states may pose the same bone; its path is added by the first of them and shared by
    // the rest.
    if (std::find(c._bonePaths.begin(), c._bonePaths.end(), bone.path) == c._bonePaths.end()) {
        c._bonePaths.push_back(bone.path);
    }
}

void AnimatorControllerBuilder::CompileBoneCurves(AnimatorController& c) const {
    // Each state's curve for each posed bone, so sampling never compares paths.
    for (std::size_t i = 0; i < c._states.size(); ++i) {
        std::vector<int>& curves = c._compiledStates[i].boneCurves;
        // Every table has one entry per known path, with -1 for bones this clip does not pose.
        // With paths "Hips" and "Hips/Spine", a clip keying only the second gets {-1, 0}.
        curves.assign(c._bonePaths.size(), -1);
        const std::vector<BoneCurve>& bones = c._states[i].clip.bones;
        for (std::size_t b = 0; b < bones.size(); ++b) {
            // The search always succeeds, because CompileBone has registered the path of every
            // bone in every state.
            const auto at = std::find(c._bonePaths.begin(), c._bonePaths.end(), bones[b].path);
            curves[static_cast<std::size_t>(at - c._bonePaths.begin())] = static_cast<int>(b);
        }
    }
}

// Resolves each transition and files its index under the state it leaves or in the any-state list.
// Going through them in ascending order keeps both kinds of list in authored order.
void AnimatorControllerBuilder::CompileTransitions(AnimatorController& c) const {
    c._compiledTransitions.resize(c._transitions.size());
    for (std::size_t i = 0; i < c._transitions.size(); ++i) {
        const AnimatorTransition& t = c._transitions[i];
        const std::string where =
            "transition from '" + (t.fromAnyState ? std::string("any state") : t.from) + "' to '" + t.to + "'";
        AnimatorController::CompiledTransition& compiled = c._compiledTransitions[i];
        compiled.to = c.FindState(t.to);
        if (compiled.to < 0) Fail(where + ": unknown state '" + t.to + "'");
        if (!t.trigger.empty()) compiled.trigger = ParameterOfType(c, t.trigger, AnimatorParameterType::Trigger, where);
        if (!(t.duration >= 0.0f)) Fail(where + ": fade duration must not be negative");
        // There is no upper limit: 1.5 means halfway through the second cycle.
        if (t.exitTime && !(*t.exitTime >= 0.0f)) Fail(where + ": exit time must not be negative");
        if (t.fromAnyState) {
            // Without a trigger an any-state transition would fire every frame.
            if (t.trigger.empty()) Fail(where + ": an any-state transition needs a trigger");
            c._anyStateTransitions.push_back(static_cast<int>(i));
        } else {
            const int from = c.FindState(t.from);
            if (from < 0) Fail(where + ": unknown state '" + t.from + "'");
            // One condition is enough here, whereas an any-state transition must have a trigger
            // even if it has an exit time.
            if (t.trigger.empty() && !t.exitTime) Fail(where + ": it needs a trigger or an exit time");
            c._compiledStates[static_cast<std::size_t>(from)].transitions.push_back(static_cast<int>(i));
        }
    }
}

}  // namespace engine
