#pragma once

#include "engine/tween/TweenHandle.h"

namespace engine {

/// A handle to a sequence (made by Tween::Sequence()): steps that run one after the other
/// on the sequence's clock. A tween step starts when the step before it ends, captures its
/// start value then (so two relative turns of -3 and +3 degrees end where they began), and
/// time left over from a step that ends mid-frame goes on to the next one. A callback
/// step runs and the sequence goes straight on; an interval step waits.
///
/// Steps are appended before the sequence starts (the frame it was made in, by the timing
/// rules of Tween); appending to a started or finished sequence is ignored with a warning.
/// Everything a TweenHandle does works on a sequence too; SetEase, SetRelative and
/// SetSpeedBased have no effect on it.
class SequenceHandle : public TweenHandle {
public:
    /// An empty handle, referring to no sequence.
    SequenceHandle() = default;

    // --- Steps -------------------------------------------------------------------------------
    /// Adds a tween (or another sequence) as the next step. From now on the sequence runs it;
    /// it must not have started yet nor belong to another sequence (else: ignored with a
    /// warning).
    SequenceHandle& Append(const TweenHandle& tween);
    /// Adds an action as the next step. An exception escaping it is logged as an error and
    /// the sequence goes on.
    SequenceHandle& AppendCallback(TweenCallback callback);
    /// Adds a wait of `seconds` on the sequence's clock as the next step.
    SequenceHandle& AppendInterval(float seconds);

    // --- Set-up (as TweenHandle, returning the sequence) ----------------------------------------
    /// The one action to run when the last step has ended (see TweenHandle::OnComplete).
    SequenceHandle& OnComplete(TweenCallback callback);
    /// The clock every step runs on (see TweenHandle::SetTimeKind).
    SequenceHandle& SetTimeKind(TimeKind kind);
    /// The key Tween::Kill(target) finds the sequence by.
    SequenceHandle& SetTarget(const void* target);
    /// Seconds to wait after the sequence starts before its first step.
    SequenceHandle& SetDelay(float seconds);
    /// Ties the sequence to a scene object or component (see TweenHandle::SetLink).
    SequenceHandle& SetLink(const Object& object);

private:
    friend class Tween;
    friend class TweenManager;
    bool CanAppend(const detail::TweenRecord* sequence) const;
    explicit SequenceHandle(const TweenHandle& handle) : TweenHandle(handle) {}
};

}  // namespace engine
