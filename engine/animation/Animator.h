#pragma once

// The animation module is ours: the game needs state machines over clip timelines that call
// component operations by name, tied to our component lifecycle and frame loop. The
// distribution's animation packages belong to whole UI toolkits and none offers this alone,
// so the timeline and event part is written here; poses can be added on top later.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

namespace engine {

class AnimationEventReceiver;
class AnimationSystem;
struct AnimationEvent;

/// Plays an AnimatorController on its object: holds the parameter values, the playing
/// state and the cross-fade in progress, and calls animation events on the components of
/// its own object as clip time passes them. The world's AnimationSystem advances it in the
/// animation step of each frame by the scaled frame time, while it is enabled and its
/// object active.
///
/// Each frame: if no cross-fade runs, the first transition whose conditions hold (any-state
/// transitions first, then the playing state's, in authored order) starts and consumes its
/// trigger; then the playing clip, and the incoming one during a cross-fade, advance and
/// raise the events they pass, each once, including across a loop's wrap. Triggers set
/// during a cross-fade wait until it ends. An event reaches every component of the
/// animator's own object (not its children) whose class registered the event's operation
/// (AnimationEventReceiverOf); an event nobody answers is ignored silently. Operations see
/// the cross-fade's progress as it was at the start of the frame. An operation that throws
/// is logged as an error and the animator goes on; one that jumps (Play), swaps the
/// controller or disables the animator ends that frame's remaining events.
///
/// Poses: after the timeline has advanced, every bone the controller's clips key (a
/// descendant of the animator's object, by its path of names) takes the pose of the playing
/// state at its clip time; during a cross-fade the two states' poses are blended by the
/// fade's progress (rotations the shortest way, positions in a straight line). A bone that a
/// state does not key counts as its rest pose there: the local placement it had when the
/// animator first posed it. A bone path that names no object is skipped silently (a figure
/// may leave out a bone). Nothing is posed while the animator stands still (time scale or
/// speed 0), and posing allocates nothing once the bones are found.
///
/// Unknown parameter or state names are logged as a warning once per name and per animator,
/// and otherwise ignored.
class Animator : public Component {
    LONGSHOT_COMPONENT(Animator)
public:
    /// Cycles of a looping clip whose events one step fires at most: a step that covers
    /// more (a clip far shorter than the frame, a huge speed) fires the events of its last
    /// cycles only, so no clip length makes a frame's work grow without bound.
    static constexpr int MaxEventCyclesPerStep = 4;

    /// An animator without a controller, at speed 1.
    Animator() = default;
    /// Leaves the animation system if still registered.
    ~Animator() override;

    /// Editor fields: "controller" (the asset) and "speed".
    static void DescribeFields(FieldSet<Animator>& f);

    // --- Controller -------------------------------------------------------------------------
    /// The controller played, or null.
    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }
    /// Plays another controller: parameters go back to their defaults and playback to the
    /// start of the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    // --- Parameters -------------------------------------------------------------------------
    /// Sets the trigger `name`; it stays set until a transition consumes it.
    void SetTrigger(std::string_view name);
    /// Clears the trigger `name` if no transition consumed it yet.
    void ResetTrigger(std::string_view name);
    /// True while the trigger `name` is set.
    bool IsTriggerSet(std::string_view name) const;
    /// Sets the float parameter `name`.
    void SetFloat(std::string_view name, float value);
    /// The float parameter `name` (0 when there is none).
    float GetFloat(std::string_view name) const;

    // --- States -----------------------------------------------------------------------------
    /// Jumps to the state `stateName` at once: normalised time 0, no cross-fade (one in
    /// progress is dropped). Events at the clip's start fire on the next advance.
    void Play(std::string_view stateName);
    /// Name of the playing state (the outgoing one during a cross-fade); empty without a
    /// controller.
    const std::string& CurrentStateName() const;
    /// Progress through the playing state in cycles: 0 at its start, 1 at the end of its
    /// first cycle, 2.5 halfway through the third loop. It keeps growing past 1 on clips that
    /// do not loop.
    float NormalizedTime() const;
    /// True while a cross-fade is in progress.
    bool IsInTransition() const;
    /// Progress of the cross-fade in progress, 0 to 1 (0 when there is none).
    float TransitionNormalizedTime() const;
    /// Name of the state being faded into; empty when no cross-fade runs.
    const std::string& NextStateName() const;
    /// Progress through the state being faded into, in cycles (0 when no cross-fade runs).
    float NextNormalizedTime() const;

    // --- Playback ---------------------------------------------------------------------------
    /// Playback multiplier for clips and cross-fades (1 = normal, 0 = paused).
    float Speed() const { return _speed; }
    /// Sets the playback multiplier; negative values count as 0.
    void SetSpeed(float speed) { _speed = speed > 0.0f ? speed : 0.0f; }

    // --- Bones ------------------------------------------------------------------------------
    /// Number of the controller's bone paths that name an object under this animator (found
    /// when it first poses; 0 before that).
    int BoundBoneCount() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;

    struct Playback {
        int state = -1;
        double time = 0.0;   // seconds into the state, not wrapped
        bool fresh = false;  // just entered: events at the start time still fire
        bool pendingOffset = false;  // start at the cycle offset read on the first advance
    };
    // Runtime values follow the controller field lazily: a template clone copies the field
    // without going through SetController.
    struct Runtime {
        const AnimatorController* bound = nullptr;
        std::vector<float> values;  // per parameter; triggers are 0 or 1
        Playback current;
        Playback next;  // state -1 when no cross-fade runs
        double fadeElapsed = 0.0;
        double fadeDuration = 0.0;
        bool bonesBound = false;
        std::vector<Ref<Transform>> bones;  // per controller bone path; empty Ref when absent
        std::vector<Quaternion> restRotations;
        std::vector<Vector3> restPositions;
    };

    /// Advances by `deltaSeconds` of scaled time. Called by AnimationSystem.
    void Advance(float deltaSeconds);

    const Runtime& Bound() const;
    void Rebind(const AnimatorController* controller) const;
    int FindParameter(std::string_view name, AnimatorParameterType type) const;
    void WarnOnce(char kind, std::string_view name, const std::string& message) const;
    void Enter(Playback& playback, int state, double normalizedStart) const;
    void TryStartTransition();
    double StateRate(int state) const;
    bool AdvancePlayback(Playback& playback, double seconds);
    bool FireEvents(int state, double from, double to, bool includeFrom);
    bool Dispatch(const AnimationEvent& event);
    bool AdvanceTimeline(double step);
    void BindBones();
    void ApplyPose();
    void SampleBone(const Playback& playback, std::size_t bone, Quaternion& rotation, Vector3& position) const;

    std::shared_ptr<const AnimatorController> _controller;
    float _speed = 1.0f;
    mutable Runtime _runtime;
    mutable std::vector<std::pair<char, std::string>> _warnedNames;
    std::uint32_t _generation = 0;  // bumped by jumps, so events after one are dropped
    std::vector<AnimationEventReceiver*> _receivers;  // reused: dispatch allocates nothing
    AnimationSystem* _system = nullptr;
    int _systemSlot = -1;
};

}  // namespace engine
