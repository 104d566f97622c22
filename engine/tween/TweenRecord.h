#pragma once

// Internal to the tween module: the state of one tween or sequence inside a TweenManager.
// Game code uses TweenHandle and Tween instead.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/time/TimerQueue.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Transform;

namespace detail {

/// Where a tween is in its life.
enum class TweenState : std::uint8_t {
    Free,       ///< slot not in use
    Pending,    ///< made, waiting for its first Tweens phase (or its turn in a sequence)
    Delaying,   ///< started, waiting out its delay
    Running,    ///< start value captured, moving
    Completed,  ///< reached its end and ran its completion
    Killed,     ///< stopped without completing
};

/// A number, vector, colour or rotation reached through a getter and a setter.
template <class T>
struct ValueBody {
    TweenGetter<T> getter;            ///< reads the current value (once, at the start)
    TweenSetter<T> setter;            ///< writes each step's value
    T configured{};                   ///< end value, or offset when relative
    T start{};                        ///< captured at the start
    T end{};                          ///< resolved at the start
};

/// Which placement of a transform a tween drives.
enum class TransformProperty : std::uint8_t { Position, LocalPosition, Rotation, LocalRotation, LocalScale };

/// A tween of a transform's placement, tied to its scene object's life.
struct TransformBody {
    Transform* transform = nullptr;              ///< only touched while `anchor` still has a target
    std::shared_ptr<ObjectAnchor> anchor;        ///< the transform's scene object
    TransformProperty property = TransformProperty::Position;  ///< what it drives
    Vector3 configuredVector{0.0f};              ///< end or offset of a position or scale
    Vector3 startVector{0.0f};                   ///< captured at the start
    Vector3 endVector{0.0f};                     ///< resolved at the start
    Quaternion configuredRotation = IdentityRotation();  ///< end or offset of a rotation
    Quaternion startRotation = IdentityRotation();       ///< captured at the start
    Quaternion endRotation = IdentityRotation();         ///< resolved at the start

    /// True when it drives a rotation rather than a vector.
    bool IsRotation() const {
        return property == TransformProperty::Rotation || property == TransformProperty::LocalRotation;
    }
};

struct TweenRecord;

/// One step of a sequence.
struct SequenceStep {
    /// What the step does.
    enum class Kind : std::uint8_t { Tween, Callback, Interval };
    Kind kind = Kind::Interval;         ///< what this step does
    TweenRecord* tween = nullptr;       ///< Tween steps: owned by the sequence from Append on
    TweenCallback callback;             ///< Callback steps
    double seconds = 0.0;               ///< Interval steps: length
    double elapsed = 0.0;               ///< Interval steps: progress
};

/// The steps of a sequence and the one now running.
struct SequenceBody {
    std::vector<SequenceStep> steps;  ///< fixed once the sequence has started; pooled by the manager
    std::size_t current = 0;          ///< index of the running step
};

/// What a tween drives.
using TweenBody = std::variant<std::monostate, ValueBody<float>, ValueBody<Vector3>, ValueBody<Color>,
                               ValueBody<Quaternion>, TransformBody, SequenceBody>;

/// One tween or sequence. Records live in a pool of the manager and keep their address
/// for as long as the manager lives, so code stepping one may run callbacks that make
/// new tweens.
struct TweenRecord {
    std::uint32_t slot = 0;              ///< index in the manager's pool
    std::uint32_t generation = 0;        ///< bumped on each reuse of the slot
    std::uint64_t id = 0;                ///< generation << 32 | slot; 0 while free
    TweenState state = TweenState::Free;  ///< where it is in its life
    TweenRecord* owner = nullptr;        ///< the sequence running it, if any
    const void* target = nullptr;        ///< kill-by-target key
    std::shared_ptr<ObjectAnchor> link;  ///< SetLink's object, if any
    Ease ease = DefaultEase;             ///< curve from start to end
    TimeKind timeKind = TimeKind::Scaled;  ///< clock it runs on when not in a sequence
    bool relative = false;               ///< end value is an offset from the start
    bool speedBased = false;             ///< durationSetting is a speed
    bool begun = false;                  ///< start value captured, duration resolved
    float durationSetting = 0.0f;        ///< seconds, or a speed when speed-based
    double duration = 0.0;               ///< seconds, resolved when it begins
    double delay = 0.0;                  ///< seconds
    double delayElapsed = 0.0;           ///< seconds of the delay waited so far
    double elapsed = 0.0;                ///< seconds moved so far (sequences: since their first step)
    TweenCallback onComplete;            ///< run once when it completes
    TweenBody body;                      ///< what it drives

    /// True once it has completed or been killed.
    bool IsDone() const { return state == TweenState::Completed || state == TweenState::Killed; }
    /// True for a sequence.
    bool IsSequence() const { return std::holds_alternative<SequenceBody>(body); }
};

}  // namespace detail
}  // namespace engine
