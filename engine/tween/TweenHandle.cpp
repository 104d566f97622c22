/*
 * Every call turns the stored id back into a live record and does nothing when there is none.
 * Setters write straight into that record and the manager reads the fields when it next needs
 * them, so ease and clock can change mid-run, while settings used at the start are guarded by the
 * record's state.
 */
#include "engine/tween/TweenHandle.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

// Locking only tells whether the manager still exists; it does not keep it alive, since the
// manager's own pointer has an empty deleter. `manager` is left untouched when the result is null
// for that reason.
detail::TweenRecord* TweenHandle::Record(TweenManager** manager) const {
    if (_id == 0) return nullptr;
    const std::shared_ptr<TweenManager> owner = _manager.lock();
    if (!owner) return nullptr;
    if (manager != nullptr) *manager = owner.get();
    return owner->Find(_id);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    // Read at each step, so a change mid-run can make the value jump.
    if (detail::TweenRecord* record = Record()) record->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(TweenCallback callback) {
    if (detail::TweenRecord* record = Record()) record->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    detail::TweenRecord* record = Record();
    // Still open during a delay, because the start value is captured only when the delay ends.
    if (record != nullptr && !record->begun) record->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::SetSpeedBased(bool speedBased) {
    detail::TweenRecord* record = Record();
    if (record != nullptr && !record->begun) record->speedBased = speedBased;
    return *this;
}

TweenHandle& TweenHandle::SetTimeKind(TimeKind kind) {
    if (detail::TweenRecord* record = Record()) record->timeKind = kind;
    return *this;
}

TweenHandle& TweenHandle::SetTarget(const void* target) {
    // Changes the kill key only; a transform tween goes on moving its own transform.
    if (detail::TweenRecord* record = Record()) record->target = target;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    detail::TweenRecord* record = Record();
    if (record != nullptr && record->state == detail::TweenState::Pending) {
        // Negative and NaN delays become 0.
        record->delay = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    }
    return *this;
}

TweenHandle& TweenHandle::SetLink(const Object& object) {
    if (detail::TweenRecord* record = Record()) record->link = object.Anchor();
    return *this;
}

bool TweenHandle::IsActive() const { return Record() != nullptr; }

float TweenHandle::Elapsed() const {
    TweenManager* manager = nullptr;
    const detail::TweenRecord* record = Record(&manager);
    if (record == nullptr || record->state != detail::TweenState::Running) return 0.0f;
    // A sequence's elapsed time can exceed its known duration while a speed-based step still
    // counts 0.
    return static_cast<float>(std::min(record->elapsed, manager->DurationOf(*record)));
}

float TweenHandle::Duration() const {
    TweenManager* manager = nullptr;
    const detail::TweenRecord* record = Record(&manager);
    return record != nullptr ? static_cast<float>(manager->DurationOf(*record)) : 0.0f;
}

void TweenHandle::Kill(bool complete) {
    TweenManager* manager = nullptr;
    detail::TweenRecord* record = Record(&manager);
    if (record == nullptr || record->owner != nullptr) return;  // a sequence's tween goes with its sequence
    manager->KillRecord(*record, complete);
}

}  // namespace engine
