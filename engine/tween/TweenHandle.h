#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/time/InplaceFunction.h"
#include "engine/time/TimerQueue.h"
#include "engine/tween/Ease.h"

namespace engine {

/// What a tween runs when it completes, and a sequence's callback step. It lives inside the
/// tween's pooled record, so making a tween allocates nothing: captures larger than 192
/// bytes do not compile (hold the state elsewhere and capture a pointer, a Ref or a handle).
using TweenCallback = InplaceFunction<void(), 192>;
/// Reads a tweened value once, when the tween starts; captures of up to 64 bytes.
template <class T>
using TweenGetter = InplaceFunction<T(), 64>;
/// Writes each step's value of a tween; captures of up to 64 bytes.
template <class T>
using TweenSetter = InplaceFunction<void(T), 64>;

class Object;
class TweenManager;

namespace detail {
struct TweenRecord;
}  // namespace detail

/// A small copyable reference to a tween or sequence of a TweenManager. It holds only an
/// id that is checked against the manager on every use, so a handle of a tween that has
/// finished (completed or killed), or whose world is gone, is inert: IsActive() is false,
/// Elapsed() and Duration() are 0, and setters and Kill do nothing. A default-made handle
/// is empty and just as inert.
///
/// Setters return the handle so a tween is set up in one expression:
///     Tween::MoveLocal(t, {0, 1, 0}, 0.3f).SetEase(Ease::OutBack).SetRelative().OnComplete(done);
/// They are meant for the frame the tween is made in, before it starts (see Tween for the
/// timing rules); those that shape the start (relative, speed-based, delay) do nothing once
/// it has started.
///
/// A tween appended to a sequence is run by that sequence: its Kill and Complete do nothing
/// (control the sequence instead), it follows the sequence's clock, and it ends with it.
class TweenHandle {
public:
    /// An empty handle, referring to no tween.
    TweenHandle() = default;

    // --- Set-up ------------------------------------------------------------------------------
    /// The easing curve from here on (no effect on a sequence). Without a call: DefaultEase,
    /// which is Ease::OutQuad.
    TweenHandle& SetEase(Ease ease);
    /// The one action to run when the tween completes (replacing any earlier one). It never
    /// runs for a tween killed without completing. An exception escaping it is logged as an
    /// error and the other tweens go on.
    TweenHandle& OnComplete(TweenCallback callback);
    /// Makes the end value an offset from the start value: added to it for numbers, vectors
    /// and colours; for rotations the end is start * offset (a turn about the object's own
    /// axes). The start is captured when the tween starts.
    TweenHandle& SetRelative(bool relative = true);
    /// Reads the tween's duration argument as a speed: units per second for numbers,
    /// positions, scales and colours (straight-line distance), degrees per second for
    /// rotations. The real duration, distance / speed, is fixed when the tween starts; a
    /// speed of 0 or less completes at once.
    TweenHandle& SetSpeedBased(bool speedBased = true);
    /// The clock it runs on: TimeKind::Scaled (the default; stands still at time scale 0)
    /// or TimeKind::Real. Inside a sequence the sequence's clock counts instead.
    TweenHandle& SetTimeKind(TimeKind kind);
    /// The key Tween::Kill(target) finds it by (any address; nullptr for none). Transform
    /// tweens start with their transform as target.
    TweenHandle& SetTarget(const void* target);
    /// Seconds on its clock to wait after it starts before it captures its start value and
    /// begins to move. Elapsed() and Duration() leave the delay out.
    TweenHandle& SetDelay(float seconds);
    /// Ties the tween to a scene object or component: once that is destroyed the tween is
    /// killed without completing, at its next step, before it touches anything. Transform
    /// tweens are tied to their object already.
    TweenHandle& SetLink(const Object& object);

    // --- State -------------------------------------------------------------------------------
    /// True from creation until the tween completes or is killed (running, delayed, or
    /// waiting for its first frame or its turn in a sequence).
    bool IsActive() const;
    /// Seconds of its clock it has run since it began to move (after any delay), at most
    /// Duration(). 0 before it starts.
    float Elapsed() const;
    /// Full duration in seconds, without the delay; for a sequence, the sum of its steps.
    /// A speed-based tween counts 0 until it starts and its distance is known.
    float Duration() const;
    /// True for a handle that was never given a tween.
    bool IsEmpty() const { return _id == 0; }

    // --- Control -----------------------------------------------------------------------------
    /// Stops the tween for good. With `complete` it first jumps to the end value (a tween
    /// not started yet captures its start value right now) and runs OnComplete; a sequence
    /// runs all its remaining steps at once, in order. Without, nothing more happens and
    /// OnComplete never runs. A tween whose linked object is gone is never touched: it is
    /// killed without completing either way.
    void Kill(bool complete = false);
    /// Same as Kill(true).
    void Complete() { Kill(true); }

    /// Handles are equal when they refer to the same tween (two empty handles are equal).
    friend bool operator==(const TweenHandle& a, const TweenHandle& b) { return a._id == b._id; }

protected:
    /// The live record this handle refers to and its manager, or nullptr.
    detail::TweenRecord* Record(TweenManager** manager = nullptr) const;

private:
    friend class TweenManager;
    TweenHandle(std::weak_ptr<TweenManager> manager, std::uint64_t id) : _manager(std::move(manager)), _id(id) {}

    std::weak_ptr<TweenManager> _manager;
    std::uint64_t _id = 0;
};

}  // namespace engine
