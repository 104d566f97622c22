#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Transform;

namespace detail {
enum class TransformProperty : std::uint8_t;
}  // namespace detail

/// Making and killing tweens in the current world (its TweenManager).
///
/// A tween moves a value from the value it has when the tween starts to an end value over
/// a duration in seconds, along an easing curve (DefaultEase, OutQuad, unless SetEase says
/// otherwise). Timing, exactly:
/// - A tween starts in the first Tweens phase of the frame loop after it was made: there
///   it captures its start value (and, when speed-based, fixes its duration), with
///   Elapsed() 0, but does not move. So a tween made in a frame's update starts in that
///   frame's Tweens phase; one made in the Tweens phase itself (in an OnComplete, say)
///   starts in the next frame's.
/// - From the next frame on it advances in each Tweens phase by the frame's delta on its
///   clock (scaled time unless SetTimeKind(TimeKind::Real); at time scale 0 a scaled tween
///   stands still). It is touched only on frames it advances.
/// - The step that reaches or crosses the end (within 10 microseconds, so frame deltas
///   that do not add up exactly in floating point still finish on time) applies exactly the
///   end value, then runs OnComplete, in that same phase.
/// - A duration of 0 or less completes at its start: end value and OnComplete in its first
///   Tweens phase.
/// - With SetDelay, the delay counts like time moved, from the frame after the start; the
///   start value is captured when the delay is over, and time left over in that frame goes
///   into the move.
///
/// Getters, setters and completions are held inside the tween's pooled record (TweenGetter,
/// TweenSetter, TweenCallback), so making a tween allocates nothing once the pool is warm; a
/// capture too large for them is a compile-time error.
///
/// Rotations always turn the shortest way (spherical interpolation), so a turn of more
/// than 180 degrees goes round the other way. Transform tweens have their transform as
/// target (Kill(&transform) stops them) and are killed without completing, before they
/// touch it, once its scene object has been destroyed.
class Tween {
public:
    /// Only static functions: there is nothing to make.
    Tween() = delete;

    // --- Values through a getter and a setter ---------------------------------------------
    /// Tweens a number from its current value to `endValue` over `duration` seconds.
    static TweenHandle To(TweenGetter<float> getter, TweenSetter<float> setter, float endValue,
                          float duration);
    /// Tweens a colour, channel by channel.
    static TweenHandle To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color endValue,
                          float duration);
    /// Tweens a vector in a straight line.
    static TweenHandle To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter,
                          const Vector3& endValue, float duration);
    /// Tweens a rotation the shortest way round.
    static TweenHandle To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
                          const Quaternion& endValue, float duration);

    /// As To, with `target` as the kill-by-target key.
    static TweenHandle To(const void* target, TweenGetter<float> getter, TweenSetter<float> setter,
                          float endValue, float duration);
    /// As To, with `target` as the kill-by-target key.
    static TweenHandle To(const void* target, TweenGetter<Color> getter, TweenSetter<Color> setter,
                          Color endValue, float duration);
    /// As To, with `target` as the kill-by-target key.
    static TweenHandle To(const void* target, TweenGetter<Vector3> getter, TweenSetter<Vector3> setter,
                          const Vector3& endValue, float duration);
    /// As To, with `target` as the kill-by-target key.
    static TweenHandle To(const void* target, TweenGetter<Quaternion> getter,
                          TweenSetter<Quaternion> setter, const Quaternion& endValue, float duration);
    /// A number tween on `target` (a field of view on a camera, an alpha on an image...).
    static TweenHandle Float(const void* target, TweenGetter<float> getter, TweenSetter<float> setter,
                             float endValue, float duration);

    // --- Transforms ---------------------------------------------------------------------------
    /// Moves the world position to `endPosition` (world units).
    static TweenHandle Move(Transform& transform, const Vector3& endPosition, float duration);
    /// Moves the local position to `endPosition` (the parent's units).
    static TweenHandle MoveLocal(Transform& transform, const Vector3& endPosition, float duration);
    /// Turns the world rotation to `endRotation`.
    static TweenHandle Rotate(Transform& transform, const Quaternion& endRotation, float duration);
    /// Turns the world rotation to the rotation of Euler angles `endEulerDegrees`.
    static TweenHandle Rotate(Transform& transform, const Vector3& endEulerDegrees, float duration);
    /// Turns the local rotation to `endRotation`; relative: by it, about the local axes.
    static TweenHandle RotateLocal(Transform& transform, const Quaternion& endRotation, float duration);
    /// Turns the local rotation to the rotation of Euler angles `endEulerDegrees`.
    static TweenHandle RotateLocal(Transform& transform, const Vector3& endEulerDegrees, float duration);
    /// Scales the local scale to `endScale`.
    static TweenHandle LocalScale(Transform& transform, const Vector3& endScale, float duration);

    // --- Sequences ----------------------------------------------------------------------------
    /// A new, empty sequence; append its steps in the same frame (see SequenceHandle).
    static SequenceHandle Sequence();

    // --- Killing ------------------------------------------------------------------------------
    /// Kills every tween and sequence whose target is `target` and returns how many (see
    /// TweenHandle::Kill for `complete`). 0 when no world runs.
    static int Kill(const void* target, bool complete = false);
    /// Kills every tween and sequence of the current world and returns how many.
    static int KillAll(bool complete = false);

private:
    template <class T>
    static TweenHandle MakeValue(const void* target, TweenGetter<T> getter, TweenSetter<T> setter,
                                 const T& endValue, float duration);
    static TweenHandle MakeTransform(Transform& transform, detail::TransformProperty property, const Vector3& endVector,
                                     const Quaternion& endRotation, float duration);
};

}  // namespace engine
