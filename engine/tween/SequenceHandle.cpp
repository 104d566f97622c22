/*
 * Builds a tween sequence step by step through a chainable handle. Each append looks the record up
 * afresh, has CanAppend check it, and adds to its step list; a refused append logs a warning and
 * drops the step, but the chain goes on. The remaining setters forward to TweenHandle.
 */
#include "engine/tween/SequenceHandle.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

bool SequenceHandle::CanAppend(const detail::TweenRecord* sequence) const {
    // The null test must come first. Passing the sequence test is also what lets the callers take
    // SequenceBody out of the record's body with std::get.
    if (sequence == nullptr || !sequence->IsSequence()) {
        Log::Warning("tween sequence: cannot append to a sequence that is no longer active");
        return false;
    }
    if (sequence->state != detail::TweenState::Pending) {
        Log::Warning("tween sequence: steps can only be appended before the sequence starts");
        return false;
    }
    return true;
}

SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) {
    TweenManager* manager = nullptr;
    detail::TweenRecord* sequence = Record(&manager);
    // The manager is used only after the record has passed the check.
    if (CanAppend(sequence)) manager->Append(*sequence, tween);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(TweenCallback callback) {
    detail::TweenRecord* sequence = Record();
    if (!CanAppend(sequence)) return *this;
    detail::SequenceStep step;
    step.kind = detail::SequenceStep::Kind::Callback;
    step.callback = std::move(callback);
    std::get<detail::SequenceBody>(sequence->body).steps.push_back(std::move(step));
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    detail::TweenRecord* sequence = Record();
    if (!CanAppend(sequence)) return *this;
    detail::SequenceStep step;
    step.kind = detail::SequenceStep::Kind::Interval;
    // Negative and NaN lengths both fail the comparison and become an interval of 0.
    step.seconds = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    std::get<detail::SequenceBody>(sequence->body).steps.push_back(std::move(step));
    return *this;
}

SequenceHandle& SequenceHandle::OnComplete(TweenCallback callback) {
    // Wrapped, like the setters below, to return a SequenceHandle, so an Append can still follow
    // in the same chain.
    TweenHandle::OnComplete(std::move(callback));
    return *this;
}

SequenceHandle& SequenceHandle::SetTimeKind(TimeKind kind) {
    TweenHandle::SetTimeKind(kind);
    return *this;
}

SequenceHandle& SequenceHandle::SetTarget(const void* target) {
    TweenHandle::SetTarget(target);
    return *this;
}

SequenceHandle& SequenceHandle::SetDelay(float seconds) {
    TweenHandle::SetDelay(seconds);
    return *this;
}

SequenceHandle& SequenceHandle::SetLink(const Object& object) {
    TweenHandle::SetLink(object);
    return *this;
}

}  // namespace engine
