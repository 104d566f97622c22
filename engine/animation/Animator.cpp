/*
 * Runs a controller's state machine on one object, turning scaled frame time into clip time, event
 * calls and bone placements. Each step passes from the timeline (transition choice, clip advance,
 * event dispatch) to the pose, which reads the clip times the timeline left behind. All playback
 * state sits in one runtime record tied to the controller it was built for, so code must go
 * through the lazy rebinding check before reading that record. Operations called by events may
 * re-enter the animator, so a generation counter and boolean results carry "stop here" back up
 * through the calls.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Kinds of names a warning is remembered for, so a state and a parameter of the same
// name each get their own.
constexpr char NoController = 'c';
constexpr char ParameterName = 'p';
constexpr char StateName = 's';

// The name getters return references, so the empty result needs storage that outlives the call.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

}  // namespace

// The system's list holds plain pointers, so an animator must leave it before its memory goes.
Animator::~Animator() {
    if (_system != nullptr) _system->Remove(*this);
}

// Both fields are bound by member pointer, so filling them bypasses SetController and SetSpeed.
// Bound() later notices a changed controller, and Advance ignores a step that is not positive.
void Animator::DescribeFields(FieldSet<Animator>& f) {
    f.Optional("controller", &Animator::_controller).Optional("speed", &Animator::_speed);
}

// --- Controller ---------------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    // Rebinding at once, rather than on the next read, also restarts playback when the same
    // controller is set again; the pointer comparison in Bound() would see no change.
    Rebind(_controller.get());
    // Tells a Dispatch further up the call stack that its remaining events belong to playback that
    // has ended.
    ++_generation;
}

// Compares addresses only, so it is cheap enough for each getter to call. Const callers can
// trigger the rebuild because the runtime record is mutable.
const Animator::Runtime& Animator::Bound() const {
    if (_runtime.bound != _controller.get()) Rebind(_controller.get());
    return _runtime;
}

void Animator::Rebind(const AnimatorController* controller) const {
    _runtime = Runtime{};
    // Enter reads the state tables through this pointer, so it must be set before the default
    // state is entered.
    _runtime.bound = controller;
    if (controller == nullptr) return;
    _runtime.values.reserve(controller->_parameters.size());
    for (const AnimatorParameter& p : controller->_parameters) {
        // Values stay parallel to the controller's parameter list, so a parameter's index serves
        // both. Triggers start cleared whatever default they carry.
        _runtime.values.push_back(p.type == AnimatorParameterType::Float ? p.defaultValue : 0.0f);
    }
    // The start of -1 asks for the state's cycle offset instead of a fixed time.
    Enter(_runtime.current, controller->_defaultState, -1.0);
}

void Animator::OnCreate() {
    Bound();
    _receivers.reserve(4);  // the first event dispatched in play finds room for its receivers
}

void Animator::OnEnable() {
    // The pointer is kept so that disabling and destruction can unregister without asking the
    // world for the module again.
    _system = &GetWorld().GetModule<AnimationSystem>();
    _system->Add(*this);
}

void Animator::OnDisable() {
    if (_system != nullptr) _system->Remove(*this);
}

// --- Names --------------------------------------------------------------------------------

void Animator::WarnOnce(char kind, std::string_view name, const std::string& message) const {
    for (const auto& [warnedKind, warnedName] : _warnedNames) {
        if (warnedKind == kind && warnedName == name) return;
    }
    _warnedNames.emplace_back(kind, std::string(name));
    Log::Warning(Describe() + ": " + message);
}

// Returns an index into both the parameter list and the runtime values, or -1 when the controller,
// the name or the type does not fit. Callers test for a negative index before touching the values.
// Calling Bound() first ensures those values match the controller.
int Animator::FindParameter(std::string_view name, AnimatorParameterType type) const {
    Bound();
    if (!_controller) {
        WarnOnce(NoController, {}, "has no controller; '" + std::string(name) + "' is ignored");
        return -1;
    }
    const int index = _controller->FindParameter(name);
    if (index < 0) {
        WarnOnce(ParameterName, name, "no parameter '" + std::string(name) + "' in controller '" + _controller->Name() + "'");
        return -1;
    }
    // A name of the wrong type counts as missing, so a float can never be written into a trigger's
    // slot or the reverse.
    if (_controller->_parameters[static_cast<std::size_t>(index)].type != type) {
        WarnOnce(ParameterName, name, "parameter '" + std::string(name) + "' of controller '" + _controller->Name() + "' is not a " +
                           (type == AnimatorParameterType::Float ? "float" : "trigger"));
        return -1;
    }
    return index;
}

// --- Parameters ---------------------------------------------------------------------------

void Animator::SetTrigger(std::string_view name) {
    const int index = FindParameter(name, AnimatorParameterType::Trigger);
    if (index >= 0) _runtime.values[static_cast<std::size_t>(index)] = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
    const int index = FindParameter(name, AnimatorParameterType::Trigger);
    if (index >= 0) _runtime.values[static_cast<std::size_t>(index)] = 0.0f;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const int index = FindParameter(name, AnimatorParameterType::Trigger);
    return index >= 0 && _runtime.values[static_cast<std::size_t>(index)] != 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int index = FindParameter(name, AnimatorParameterType::Float);
    if (index >= 0) _runtime.values[static_cast<std::size_t>(index)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    const int index = FindParameter(name, AnimatorParameterType::Float);
    return index >= 0 ? _runtime.values[static_cast<std::size_t>(index)] : 0.0f;
}

// --- States -------------------------------------------------------------------------------

void Animator::Play(std::string_view stateName) {
    Bound();
    if (!_controller) {
        WarnOnce(NoController, {}, "has no controller; state '" + std::string(stateName) + "' is ignored");
        return;
    }
    const int state = _controller->FindState(stateName);
    if (state < 0) {
        WarnOnce(StateName, stateName, "no state '" + std::string(stateName) + "' in controller '" + _controller->Name() + "'");
        return;
    }
    // The explicit 0 skips the state's cycle offset, unlike entry through a transition. Naming the
    // state already playing restarts it, and parameter values are left as they are.
    Enter(_runtime.current, state, 0.0);
    // A next state of -1 is what marks the absence of a cross-fade, so this drops one in progress.
    _runtime.next = Playback{};
    _runtime.fadeElapsed = 0.0;
    _runtime.fadeDuration = 0.0;
    ++_generation;
}

const std::string& Animator::CurrentStateName() const {
    const Runtime& r = Bound();
    if (!_controller) return EmptyName();
    return _controller->_states[static_cast<std::size_t>(r.current.state)].name;
}

float Animator::NormalizedTime() const {
    const Runtime& r = Bound();
    if (!_controller) return 0.0f;
    const double length = _controller->_states[static_cast<std::size_t>(r.current.state)].clip.length;
    // Time is not wrapped, so 5 seconds into a 2-second clip gives 2.5 whether or not it loops.
    return static_cast<float>(r.current.time / length);
}

// A true result also means the runtime is bound, which lets the callers below read it directly.
bool Animator::IsInTransition() const { return _controller && Bound().next.state >= 0; }

float Animator::TransitionNormalizedTime() const {
    if (!IsInTransition()) return 0.0f;
    // The divisor is above 0 here: only a transition with a positive duration fills the next
    // state.
    return static_cast<float>(std::min(1.0, _runtime.fadeElapsed / _runtime.fadeDuration));
}

const std::string& Animator::NextStateName() const {
    if (!IsInTransition()) return EmptyName();
    return _controller->_states[static_cast<std::size_t>(_runtime.next.state)].name;
}

float Animator::NextNormalizedTime() const {
    if (!IsInTransition()) return 0.0f;
    const double length = _controller->_states[static_cast<std::size_t>(_runtime.next.state)].clip.length;
    return static_cast<float>(_runtime.next.time / length);
}

// --- Playback -----------------------------------------------------------------------------

void Animator::Enter(Playback& playback, int state, double normalizedStart) const {
    playback.state = state;
    playback.fresh = true;
    playback.time = 0.0;
    playback.pendingOffset = false;
    const AnimatorController& c = *_runtime.bound;
    const AnimatorState& s = c._states[static_cast<std::size_t>(state)];
    const int offsetParameter = c._compiledStates[static_cast<std::size_t>(state)].cycleOffsetParameter;
    // A negative start asks for the state's cycle offset, read when the clip first advances
    // so a value set after enabling (but before the first frame) still counts.
    if (normalizedStart < 0.0) {
        // Without an offset parameter nothing is pending and the clip starts at 0.
        playback.pendingOffset = offsetParameter >= 0;
        return;
    }
    playback.time = normalizedStart * s.clip.length;
}

// Combines the authored speed with the optional speed parameter: 1.5 with a parameter of 2 gives
// 3. The animator's own speed is already in the step, so it must not be multiplied in here.
double Animator::StateRate(int state) const {
    const AnimatorController& c = *_runtime.bound;
    const AnimatorState& s = c._states[static_cast<std::size_t>(state)];
    double rate = s.speed;
    const int parameter = c._compiledStates[static_cast<std::size_t>(state)].speedParameter;
    if (parameter >= 0) rate *= _runtime.values[static_cast<std::size_t>(parameter)];
    // Negative and NaN rates both fail the comparison and become 0, so clip time never runs
    // backwards.
    return rate > 0.0 ? rate : 0.0;
}

// Starts at most one transition per call. The caller makes sure no cross-fade is running, since a
// new one would overwrite the incoming slot.
void Animator::TryStartTransition() {
    const AnimatorController& c = *_runtime.bound;
    const int current = _runtime.current.state;
    auto tryOne = [&](int index) {
        const AnimatorTransition& t = c._transitions[static_cast<std::size_t>(index)];
        const AnimatorController::CompiledTransition& ct = c._compiledTransitions[static_cast<std::size_t>(index)];
        // Keeps an any-state transition from restarting the state it leads to, unless it allows
        // that.
        if (t.fromAnyState && !t.canTransitionToSelf && ct.to == current) return false;
        if (ct.trigger >= 0 && _runtime.values[static_cast<std::size_t>(ct.trigger)] == 0.0f) return false;
        // Exit time is in cycles: 0.9 on a 2-second clip means 1.8 seconds. As time is unwrapped,
        // the condition stays true through later loops.
        if (t.exitTime && NormalizedTime() < *t.exitTime) return false;
        // Cleared only once all conditions hold, so a trigger set before the exit time waits
        // instead of being lost.
        if (ct.trigger >= 0) _runtime.values[static_cast<std::size_t>(ct.trigger)] = 0.0f;
        if (t.duration > 0.0f) {
            Enter(_runtime.next, ct.to, -1.0);
            _runtime.fadeElapsed = 0.0;
            _runtime.fadeDuration = t.duration;
        } else {
            // With no duration this is a cut: the playing slot is replaced and the next slot stays
            // empty.
            Enter(_runtime.current, ct.to, -1.0);
        }
        return true;
    };
    for (int index : c._anyStateTransitions) {
        if (tryOne(index)) return;
    }
    for (int index : c._compiledStates[static_cast<std::size_t>(current)].transitions) {
        if (tryOne(index)) return;
    }
}

void Animator::Advance(float deltaSeconds) {
    Bound();
    if (!_controller) return;
    // Animator speed scales the whole step, so clips and cross-fades slow down together.
    const double step = static_cast<double>(deltaSeconds) * static_cast<double>(_speed);
    if (!(step > 0.0)) return;  // time scale or speed 0: the animator stands still
    // An event may swap the controller; keep this one alive until the frame's events are done.
    const std::shared_ptr<const AnimatorController> keep = _controller;
    // The result is not needed here. After a Play from an event the checks below still pass, so
    // the new state's opening pose shows in the same frame.
    AdvanceTimeline(step);
    // An event that swapped the controller or switched the animator off leaves the pose be.
    if (_controller == keep && IsActiveAndEnabled()) ApplyPose();
}

// Choosing the transition first lets the incoming clip advance in the same step. Returns false as
// soon as an event ends the frame; going on would advance slots that the event may have reset or
// replaced.
bool Animator::AdvanceTimeline(double step) {
    if (_runtime.next.state < 0) TryStartTransition();
    if (!AdvancePlayback(_runtime.current, step)) return false;
    if (_runtime.next.state < 0) return true;
    if (!AdvancePlayback(_runtime.next, step)) return false;
    // The fade runs on the step itself, not on either state's rate: a 0.5-second fade takes two
    // steps of 0.25 even if a clip is slowed or stopped.
    _runtime.fadeElapsed += step;
    if (_runtime.fadeElapsed >= _runtime.fadeDuration) {
        // Copying the whole slot keeps the incoming clip's time, so it carries on from where the
        // fade left it.
        _runtime.current = _runtime.next;
        _runtime.next = Playback{};
        _runtime.fadeElapsed = 0.0;
        _runtime.fadeDuration = 0.0;
    }
    return true;
}

// --- Poses --------------------------------------------------------------------------------

int Animator::BoundBoneCount() const {
    int count = 0;
    for (const Ref<Transform>& bone : _runtime.bones) count += bone ? 1 : 0;
    return count;
}

// Runs once per binding, before the first pose is written, because the rest values must be read
// while the bones are still where the object placed them. The three arrays stay parallel to the
// controller's bone paths.
void Animator::BindBones() {
    const std::vector<std::string>& paths = _runtime.bound->_bonePaths;
    _runtime.bonesBound = true;
    _runtime.bones.assign(paths.size(), Ref<Transform>());
    _runtime.restRotations.assign(paths.size(), IdentityRotation());
    _runtime.restPositions.assign(paths.size(), Vector3(0.0f));
    const Transform& root = GetTransform();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Transform* bone = root.Find(paths[i]);
        if (bone == nullptr) continue;
        _runtime.bones[i].Reset(bone);
        _runtime.restRotations[i] = bone->LocalRotation();
        _runtime.restPositions[i] = bone->LocalPosition();
    }
}

// Writes only the channels the state keys and leaves the others alone, so callers must fill in the
// rest pose beforehand.
void Animator::SampleBone(const Playback& playback, std::size_t bone, Quaternion& rotation, Vector3& position) const {
    const AnimatorController& c = *_runtime.bound;
    const int curveIndex = c._compiledStates[static_cast<std::size_t>(playback.state)].boneCurves[bone];
    if (curveIndex < 0) return;
    const AnimationClip& clip = c._states[static_cast<std::size_t>(playback.state)].clip;
    const BoneCurve& curve = clip.bones[static_cast<std::size_t>(curveIndex)];
    double t = playback.time;
    // A looping clip wraps (2.5 seconds into a 2-second clip samples 0.5), while a non-looping one
    // holds its end.
    t = clip.loop ? t - std::floor(t / clip.length) * clip.length : std::clamp(t, 0.0, static_cast<double>(clip.length));
    const float time = static_cast<float>(t);
    // The key after `time`, then a blend with the one before it; the ends hold.
    if (!curve.rotations.empty()) {
        const auto& keys = curve.rotations;
        // Finds the first key strictly later than the time. When two keys share a time, the later
        // one wins from that moment on, which gives an instant jump.
        const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                            [](float value, const RotationKey& key) { return value < key.time; });
        if (after == keys.begin()) {
            rotation = keys.front().value;
        } else if (after == keys.end()) {
            rotation = keys.back().value;
        } else {
            const RotationKey& before = *(after - 1);
            const float span = after->time - before.time;
            // With keys at 0.25 and 0.75, a time of 0.375 gives 0.125 / 0.5 = 0.25, a quarter of
            // the way to the later key.
            const float f = span > 0.0f ? (time - before.time) / span : 1.0f;
            rotation = glm::slerp(before.value, after->value, f);
        }
    }
    if (!curve.positions.empty()) {
        const auto& keys = curve.positions;
        const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                            [](float value, const PositionKey& key) { return value < key.time; });
        if (after == keys.begin()) {
            position = keys.front().value;
        } else if (after == keys.end()) {
            position = keys.back().value;
        } else {
            const PositionKey& before = *(after - 1);
            const float span = after->time - before.time;
            const float f = span > 0.0f ? (time - before.time) / span : 1.0f;
            position = glm::mix(before.value, after->value, f);
        }
    }
}

void Animator::ApplyPose() {
    if (_runtime.bound->_bonePaths.empty()) return;
    if (!_runtime.bonesBound) BindBones();
    const bool fading = _runtime.next.state >= 0 && _runtime.fadeDuration > 0.0;
    // Follows the same progress as TransitionNormalizedTime: 0.125 seconds into a 0.5-second fade
    // weighs the incoming pose at 0.25.
    const float weight = fading ? static_cast<float>(std::min(1.0, _runtime.fadeElapsed / _runtime.fadeDuration)) : 0.0f;
    for (std::size_t i = 0; i < _runtime.bones.size(); ++i) {
        Transform* bone = _runtime.bones[i].Get();
        if (bone == nullptr) continue;
        // Starting from rest each frame means a bone moved by an earlier state returns to rest
        // when the playing state does not key it.
        Quaternion rotation = _runtime.restRotations[i];
        Vector3 position = _runtime.restPositions[i];
        SampleBone(_runtime.current, i, rotation, position);
        if (fading) {
            // The incoming pose also starts from rest, not from the outgoing result, so a bone
            // only the outgoing state keys fades back to rest.
            Quaternion incomingRotation = _runtime.restRotations[i];
            Vector3 incomingPosition = _runtime.restPositions[i];
            SampleBone(_runtime.next, i, incomingRotation, incomingPosition);
            rotation = glm::slerp(rotation, incomingRotation, weight);
            position = glm::mix(position, incomingPosition, weight);
        }
        bone->SetLocalRotation(rotation);
        bone->SetLocalPosition(position);
    }
}

bool Animator::AdvancePlayback(Playback& playback, double seconds) {
    const int state = playback.state;
    if (playback.pendingOffset) {
        playback.pendingOffset = false;
        const AnimatorController& c = *_runtime.bound;
        const AnimatorState& s = c._states[static_cast<std::size_t>(state)];
        const int parameter = c._compiledStates[static_cast<std::size_t>(state)].cycleOffsetParameter;
        double offset = _runtime.values[static_cast<std::size_t>(parameter)];
        // A looping clip keeps the fraction, so 2.25 becomes 0.25 and -0.25 becomes 0.75; other
        // clips limit the offset to 0 through 1.
        offset = s.clip.loop ? offset - std::floor(offset) : std::clamp(offset, 0.0, 1.0);
        playback.time = offset * s.clip.length;
    }
    const double from = playback.time;
    const double to = from + seconds * StateRate(state);
    const bool includeFrom = playback.fresh;
    // Time and the fresh flag are stored before events fire. Operations then read the new time,
    // and a Play made by one is not overwritten afterwards.
    playback.time = to;
    playback.fresh = false;
    return FireEvents(state, from, to, includeFrom);
}

// Calls the events passed between two unwrapped times, in order, and returns false once a dispatch
// ends the frame.
bool Animator::FireEvents(int state, double from, double to, bool includeFrom) {
    const AnimatorState& s = _runtime.bound->_states[static_cast<std::size_t>(state)];
    const std::vector<AnimationEvent>& events = s.clip.events;
    if (events.empty()) return true;
    // The start is excluded and the end included, so an event exactly on a step boundary fires in
    // the earlier step only. A freshly entered state includes its start, or an event at time 0
    // would be missed.
    auto passes = [&](double t) { return (t > from || (includeFrom && t >= from)) && t <= to; };
    if (!s.clip.loop) {
        for (const AnimationEvent& event : events) {
            if (passes(event.time) && !Dispatch(event)) return false;
        }
        return true;
    }
    // Each cycle the step touches, in order, so a step longer than the clip fires each
    // event once per cycle it covers.
    const double length = s.clip.length;
    // A zero length or a non-finite time would give cycle numbers the loop below could not count
    // through.
    if (!(length > 0.0) || !std::isfinite(from) || !std::isfinite(to)) return true;
    const double lastCycle = std::floor(to / length);
    // With length 1 and a step from 0 to 10.5, the last cycle is 10 and the first becomes 7, so
    // four cycles are visited. A step from 0.9 to 1.2 visits cycles 0 and 1 and fires an event at
    // 0.1 as time 1.1.
    const double firstCycle = std::max(std::floor(from / length), lastCycle - (MaxEventCyclesPerStep - 1));
    for (double cycle = firstCycle; cycle <= lastCycle; cycle += 1.0) {
        const double start = cycle * length;
        for (const AnimationEvent& event : events) {
            if (passes(start + event.time) && !Dispatch(event)) return false;
        }
    }
    return true;
}

bool Animator::Dispatch(const AnimationEvent& event) {
    // Compared after the loop, so each receiver still gets this event even if an earlier one
    // jumps; only later events are dropped.
    const std::uint32_t generation = _generation;
    _receivers.clear();
    Owner().GetComponents<AnimationEventReceiver>(_receivers);
    for (AnimationEventReceiver* receiver : _receivers) {
        // Null means the component's class did not register this operation.
        const AnimationEventTable::Invoker* invoke = receiver->AnimationEventOperations().Find(event.operation);
        if (invoke == nullptr) continue;
        try {
            (*invoke)(*receiver, event);
        } catch (...) {
            // The receiver interface is separate from Component, so a run-time cast is needed to
            // get a description for the log.
            const auto* component = dynamic_cast<const Component*>(receiver);
            const std::string where = "animation event '" + event.operation + "' on " +
                                      (component != nullptr ? component->Describe() : std::string("a component"));
            try {
                // Rethrows the exception being handled so the inner handlers can sort it by type.
                // Nothing escapes, and the next receiver is still called.
                throw;
            } catch (const std::exception& ex) {
                Log::Error(where + " failed: " + ex.what());
            } catch (...) {
                Log::Error(where + " failed with a non-standard exception");
            }
        }
    }
    // A jump, a new controller or a deactivation by the operation ends this frame's events.
    return generation == _generation && IsActiveAndEnabled();
}

}  // namespace engine
