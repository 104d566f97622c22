/*
 * Runs every tween of a world from a pool of reusable records. In each Tweens phase OnPhase either
 * starts a pending record or advances a started one; Begin captures the start value and duration,
 * Advance applies eased values, and Finish writes the end value and runs the completion. A record
 * goes from Pending, through Delaying if it has a delay, to Running and then Completed or Killed.
 * User callbacks may make or kill tweens at nearly any point, so ending a tween only marks its
 * record, and Compact gives it back to the pool once the frame's loop is over. Appended tweens are
 * driven by their sequence and skipped by the loops over `_active`.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"
#include "engine/tween/EaseFunctions.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

using detail::SequenceBody;
using detail::SequenceStep;
using detail::TransformBody;
using detail::TransformProperty;
using detail::TweenRecord;
using detail::TweenState;

namespace {

// A step this close to the end counts as reaching it: frame deltas are floats and do not
// always add up exactly (fifty steps of 0.02f fall short of 1 second by 2e-8).
constexpr double EndTolerance = 1e-5;
// What a completing kill advances by: every remaining step runs to its end.
constexpr double Forever = std::numeric_limits<double>::infinity();
// Returned by Advance while the record has not completed.
constexpr double StillRunning = -1.0;

// Runs user code and logs what it throws, so one bad callback cannot stop the frame's other
// tweens. The result is false if it threw: getters and setters then end the tween, while
// completions and callback steps ignore it.
template <class F>
bool Guarded(const char* what, F&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& ex) {
        Log::Error(std::string(what) + " failed: " + ex.what());
    } catch (...) {
        Log::Error(std::string(what) + " failed with a non-standard exception");
    }
    return false;
}

// Lets the visitors below handle ValueBody of every value type in one branch. A sequence body
// matches neither of their branches, so visiting it does nothing.
template <class B>
struct IsValueBody : std::false_type {};
template <class T>
struct IsValueBody<detail::ValueBody<T>> : std::true_type {};

float Interpolate(float from, float to, float t) { return from + (to - from) * t; }
Vector3 Interpolate(const Vector3& from, const Vector3& to, float t) { return from + (to - from) * t; }
Color Interpolate(const Color& from, const Color& to, float t) { return Color::Lerp(from, to, t); }
Quaternion Interpolate(const Quaternion& from, const Quaternion& to, float t) { return Angles::Slerp(from, to, t); }

float Offset(float start, float offset) { return start + offset; }
Vector3 Offset(const Vector3& start, const Vector3& offset) { return start + offset; }
// Alpha is offset as well, and nothing is clamped here: 0.8 + 0.5 gives 1.3.
Color Offset(const Color& start, const Color& offset) {
    return {start.r + offset.r, start.g + offset.g, start.b + offset.b, start.a + offset.a};
}
// A relative turn is about the turning thing's own axes.
Quaternion Offset(const Quaternion& start, const Quaternion& offset) { return glm::normalize(start * offset); }

double Distance(float from, float to) { return std::abs(static_cast<double>(to) - static_cast<double>(from)); }
double Distance(const Vector3& from, const Vector3& to) { return glm::length(to - from); }
// Alpha counts as a fourth axis, so a pure fade has a length and can be speed-based.
double Distance(const Color& from, const Color& to) {
    const Vector4 d{to.r - from.r, to.g - from.g, to.b - from.b, to.a - from.a};
    return glm::length(d);
}
// In degrees, so a turn of 90 at a speed of 45 lasts 2 seconds.
double Distance(const Quaternion& from, const Quaternion& to) { return Angles::Between(from, to); }

}  // namespace

// --- Life of the manager ---------------------------------------------------------------------

TweenManager::TweenManager(World& world) : WorldModule(world), _self(this, [](TweenManager*) {}) { Reserve(64); }

TweenManager::~TweenManager() {
    // Handles go inert before any callback is destroyed (a closure's destructor may use one).
    _self.reset();
}

TweenManager& TweenManager::Current() { return World::Current().GetModule<TweenManager>(); }

// `count` is the total wanted, not an addition: after Reserve(64), Reserve(100) makes 36 more
// records. Records are held by pointer, so references to them stay valid when `_slots` grows.
void TweenManager::Reserve(std::size_t count) {
    _active.reserve(count);
    _freeSlots.reserve(count);
    while (_slots.size() < count) {
        _slots.push_back(std::make_unique<TweenRecord>());
        _slots.back()->slot = static_cast<std::uint32_t>(_slots.size() - 1);
        _freeSlots.push_back(_slots.back()->slot);
    }
}

// --- Records ---------------------------------------------------------------------------------

TweenRecord& TweenManager::Acquire() {
    TweenRecord* record = nullptr;
    if (!_freeSlots.empty()) {
        record = _slots[_freeSlots.back()].get();
        _freeSlots.pop_back();
    } else {
        _slots.push_back(std::make_unique<TweenRecord>());
        record = _slots.back().get();
        record->slot = static_cast<std::uint32_t>(_slots.size() - 1);
        // Releasing never grows the free list in the middle of a frame.
        if (_freeSlots.capacity() < _slots.size()) _freeSlots.reserve(_slots.capacity());
    }
    // Each use of a slot gets a new generation, so ids from its earlier uses no longer match.
    // Skipping 0 keeps the id of slot 0 from being 0, which means an empty handle. Slot 3 in
    // generation 2 has the id 2 * 2^32 + 3.
    if (++record->generation == 0) record->generation = 1;
    record->id = (static_cast<std::uint64_t>(record->generation) << 32) | record->slot;
    record->state = TweenState::Pending;
    _active.push_back(record);
    return *record;
}

TweenHandle TweenManager::HandleOf(const TweenRecord& record) const { return TweenHandle(_self, record.id); }

TweenRecord* TweenManager::Find(std::uint64_t id) const {
    // The low half of the id picks the slot; comparing the whole id then tells whether that slot
    // has been reused since.
    const auto slot = static_cast<std::size_t>(id & 0xffffffffu);
    if (id == 0 || slot >= _slots.size()) return nullptr;
    TweenRecord* record = _slots[slot].get();
    // A finished record counts as gone at once, although it keeps its slot until Compact.
    if (record->id != id || record->state == TweenState::Free || record->IsDone()) return nullptr;
    return record;
}

// Frees a sequence's steps before the sequence itself, since only its step list still leads to
// them. Compact is the one place that starts this, outside any loop that runs user code.
void TweenManager::Release(TweenRecord& record) {
    if (auto* body = std::get_if<SequenceBody>(&record.body)) {
        for (SequenceStep& step : body->steps) {
            if (step.tween != nullptr && step.tween->state != TweenState::Free) Release(*step.tween);
        }
        // The next sequence reuses this one's storage instead of growing its own from empty.
        body->steps.clear();
        _stepLists.push_back(std::move(body->steps));
    }
    const std::uint32_t slot = record.slot;
    const std::uint32_t generation = record.generation;
    // Overwriting the record destroys its captured getters, setters and callbacks. The generation
    // must survive, or counting would start again and an old id could match a new tween.
    record = TweenRecord{};
    record.slot = slot;
    record.generation = generation;
    _freeSlots.push_back(slot);
}

// A recycled list is empty but keeps its capacity, because Release cleared it before storing it.
std::vector<SequenceStep> TweenManager::TakeStepList() {
    if (_stepLists.empty()) return {};
    std::vector<SequenceStep> steps = std::move(_stepLists.back());
    _stepLists.pop_back();
    return steps;
}

// Closes the gaps in place and keeps the order, so tweens go on being updated in the order they
// were made.
void TweenManager::Compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _active.size(); ++i) {
        TweenRecord* record = _active[i];
        // Appended records are reached through their sequence from now on; a released one
        // went with a sequence earlier in this pass.
        if (record->state == TweenState::Free || record->owner != nullptr) continue;
        if (record->IsDone()) {
            Release(*record);
            continue;
        }
        _active[kept++] = record;
    }
    _active.resize(kept);
}

// --- Frame -----------------------------------------------------------------------------------

void TweenManager::OnPhase(FramePhase phase, float deltaSeconds) {
    (void)deltaSeconds;  // each tween reads the delta of its own clock
    if (phase != FramePhase::Tweens) return;
    const Clock& clock = GetWorld().GetClock();
    // Records made during this loop (by callbacks) land past `count` and start next frame.
    const std::size_t count = _active.size();
    // Goes by index because a callback may add to `_active` and move its storage; the records
    // themselves do not move.
    for (std::size_t i = 0; i < count; ++i) {
        TweenRecord& record = *_active[i];
        // Its sequence advances it; doing so here too would move it twice in a frame.
        if (record.owner != nullptr) continue;
        // A record is either started or advanced in one pass, which is why a tween without a delay
        // does not move in its first frame unless its duration is 0.
        if (record.state == TweenState::Pending) {
            Start(record);
        } else if (record.state == TweenState::Delaying || record.state == TweenState::Running) {
            Advance(record, static_cast<double>(clock.Delta(record.timeKind)));
        }
    }
    Compact();
}

// --- Running ---------------------------------------------------------------------------------

void TweenManager::Start(TweenRecord& record) {
    record.delayElapsed = 0.0;
    // Nothing is captured yet: the value may still change while the delay runs.
    if (record.delay > 0.0) {
        record.state = TweenState::Delaying;
        return;
    }
    Begin(record);
}

void TweenManager::Begin(TweenRecord& record) {
    record.state = TweenState::Running;
    // From here on SetRelative and SetSpeedBased are ignored, as Capture is about to use both.
    record.begun = true;
    record.elapsed = 0.0;
    // Must come before Capture, which reads through the transform pointer.
    if (!LinksAlive(record)) {
        Fail(record);
        return;
    }
    if (record.IsSequence()) {
        AdvanceSequence(record, 0.0);  // runs leading callbacks and starts the first tween
        return;
    }
    if (!Capture(record)) {
        Fail(record);
        return;
    }
    // Written as a negation so that a NaN duration also finishes at once instead of never reaching
    // its end.
    if (!(record.duration > 0.0)) Finish(record);
}

// Moves a started record on by `seconds`. Returns the time left over if that completed it, 0 or
// more, so that a sequence can spend it on the next step; StillRunning covers every other outcome,
// including a kill.
double TweenManager::Advance(TweenRecord& record, double seconds) {
    if (record.state == TweenState::Delaying) {
        if (!LinksAlive(record)) {
            Fail(record);
            return StillRunning;
        }
        record.delayElapsed += seconds;
        if (record.delayElapsed + EndTolerance < record.delay) return StillRunning;
        // The part of the frame past the delay goes into the move: with a delay of 0.5 and frames
        // of 0.2, the third frame reaches 0.6 and leaves 0.1.
        seconds = std::max(0.0, record.delayElapsed - record.delay);
        Begin(record);
        // Something without length completes inside Begin and hands all of that time back.
        if (record.state == TweenState::Completed) return seconds;
    }
    if (record.state != TweenState::Running) return StillRunning;
    if (!LinksAlive(record)) {
        Fail(record);
        return StillRunning;
    }
    if (record.IsSequence()) return AdvanceSequence(record, seconds);
    // Covers a clock at time scale 0, and the zero-second call that starts a sequence's first
    // tween.
    if (!(seconds > 0.0)) return StillRunning;  // nothing moves, nothing is touched

    record.elapsed += seconds;
    // With a duration of 1 and 0.9 elapsed, a frame of 0.3 finishes with 0.2 left over. An end
    // reached only through the tolerance leaves 0, never a negative value that would read as
    // StillRunning.
    if (record.elapsed + EndTolerance >= record.duration) {
        const double leftover = std::max(0.0, record.elapsed - record.duration);
        record.elapsed = record.duration;
        Finish(record);
        // Finish kills the tween instead when its setter throws, so completion has to be checked.
        return record.state == TweenState::Completed ? leftover : StillRunning;
    }
    const auto fraction = static_cast<float>(record.elapsed / record.duration);
    if (!Apply(record, EaseFunctions::Evaluate(record.ease, fraction))) Fail(record);
    return StillRunning;
}

double TweenManager::AdvanceSequence(TweenRecord& sequence, double seconds) {
    // Every user call below may kill or complete this sequence (re-entrantly), so its
    // state is checked after each one. Its steps do not change once it has started.
    double remaining = seconds;
    while (sequence.state == TweenState::Running) {
        auto& body = std::get<SequenceBody>(sequence.body);
        // What the last step left over is returned, so an enclosing sequence can go on with it in
        // the same frame.
        if (body.current >= body.steps.size()) {
            Finish(sequence);
            return sequence.state == TweenState::Completed ? remaining : StillRunning;
        }
        SequenceStep& step = body.steps[body.current];
        switch (step.kind) {
            case SequenceStep::Kind::Callback:
                // Moves on before the call: if the callback completes this sequence, the nested
                // run starts at the next step and does not run this callback again.
                ++body.current;
                if (step.callback) Guarded("tween sequence callback", step.callback);
                break;
            case SequenceStep::Kind::Interval:
                step.elapsed += remaining;
                if (step.elapsed + EndTolerance < step.seconds) {
                    // The whole frame is added, not just `remaining`, because steps that ended
                    // earlier in this call used up the rest and did not add it themselves.
                    sequence.elapsed += seconds;
                    return StillRunning;
                }
                remaining = std::max(0.0, step.elapsed - step.seconds);
                ++body.current;
                break;
            case SequenceStep::Kind::Tween: {
                TweenRecord& child = *step.tween;
                if (child.state == TweenState::Pending) Start(child);  // its turn: start value captured now
                // The child's getter or completion may have ended this sequence, and a failing
                // child kills it through Fail.
                if (sequence.state != TweenState::Running) return StillRunning;
                // A child of zero duration is already done after Start and uses no time, so
                // `remaining` passes on unchanged.
                if (!child.IsDone()) {
                    const double left = Advance(child, remaining);
                    if (sequence.state != TweenState::Running) return StillRunning;
                    if (left < 0.0) {
                        sequence.elapsed += seconds;
                        return StillRunning;
                    }
                    remaining = left;
                }
                ++body.current;
                break;
            }
        }
    }
    // Reached when user code ended the sequence during this call; no time is handed on.
    return StillRunning;
}

// The end value is written first, then the state is set, then the completion runs. The completion
// therefore sees the final value and an inactive handle, and killing its own tween there does
// nothing.
void TweenManager::Finish(TweenRecord& record) {
    if (record.IsSequence()) {
        record.elapsed = DurationOf(record);
    } else if (!ApplyEnd(record)) {
        Fail(record);
        return;
    }
    record.state = TweenState::Completed;
    if (record.onComplete) Guarded("tween completion", record.onComplete);
}

// Fixes start, end and duration once, when the tween begins to move. Returns false if the getter
// threw, and the caller then kills the tween.
bool TweenManager::Capture(TweenRecord& record) {
    bool ok = true;
    double distance = 0.0;
    std::visit(
        [&](auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (IsValueBody<Body>::value) {
                ok = Guarded("tween getter", [&] { body.start = body.getter(); });
                // Leaves only the visitor; `ok` carries the failure to the check below it.
                if (!ok) return;
                // With a start of 2 and a configured value of 3, a relative tween ends at 5 and an
                // absolute one at 3.
                body.end = record.relative ? Offset(body.start, body.configured) : body.configured;
                distance = Distance(body.start, body.end);
            } else if constexpr (std::is_same_v<Body, TransformBody>) {
                const Transform& t = *body.transform;
                switch (body.property) {
                    case TransformProperty::Position: body.startVector = t.Position(); break;
                    case TransformProperty::LocalPosition: body.startVector = t.LocalPosition(); break;
                    case TransformProperty::LocalScale: body.startVector = t.LocalScale(); break;
                    case TransformProperty::Rotation: body.startRotation = t.Rotation(); break;
                    case TransformProperty::LocalRotation: body.startRotation = t.LocalRotation(); break;
                }
                if (body.IsRotation()) {
                    body.endRotation =
                        record.relative ? Offset(body.startRotation, body.configuredRotation) : body.configuredRotation;
                    distance = Distance(body.startRotation, body.endRotation);
                } else {
                    body.endVector = record.relative ? body.startVector + body.configuredVector : body.configuredVector;
                    distance = Distance(body.startVector, body.endVector);
                }
            }
        },
        record.body);
    if (!ok) return false;
    const double setting = record.durationSetting > 0.0f ? static_cast<double>(record.durationSetting) : 0.0;
    if (record.speedBased) {
        // A distance of 10 at a speed of 4 takes 2.5 seconds. A speed of 0 gives duration 0
        // instead of a division by zero, and so does a value already at its end.
        record.duration = setting > 0.0 ? distance / setting : 0.0;
    } else {
        record.duration = setting;
    }
    return true;
}

// Writes the value at the eased fraction. The result is false only when a user setter threw.
bool TweenManager::Apply(TweenRecord& record, float eased) {
    bool ok = true;
    std::visit(
        [&](auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (IsValueBody<Body>::value) {
                ok = Guarded("tween setter", [&] { body.setter(Interpolate(body.start, body.end, eased)); });
            } else if constexpr (std::is_same_v<Body, TransformBody>) {
                Transform& t = *body.transform;
                switch (body.property) {
                    case TransformProperty::Position:
                        t.SetPosition(Interpolate(body.startVector, body.endVector, eased));
                        break;
                    case TransformProperty::LocalPosition:
                        t.SetLocalPosition(Interpolate(body.startVector, body.endVector, eased));
                        break;
                    case TransformProperty::LocalScale:
                        t.SetLocalScale(Interpolate(body.startVector, body.endVector, eased));
                        break;
                    case TransformProperty::Rotation:
                        t.SetRotation(Interpolate(body.startRotation, body.endRotation, eased));
                        break;
                    case TransformProperty::LocalRotation:
                        t.SetLocalRotation(Interpolate(body.startRotation, body.endRotation, eased));
                        break;
                }
            }
        },
        record.body);
    return ok;
}

// Writes the stored end instead of interpolating to 1, which can miss it through rounding: in
// floats, going from 100000000 to 0.1 would give 0.
bool TweenManager::ApplyEnd(TweenRecord& record) {
    bool ok = true;
    std::visit(
        [&](auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (IsValueBody<Body>::value) {
                ok = Guarded("tween setter", [&] { body.setter(body.end); });
            } else if constexpr (std::is_same_v<Body, TransformBody>) {
                Transform& t = *body.transform;
                switch (body.property) {
                    case TransformProperty::Position: t.SetPosition(body.endVector); break;
                    case TransformProperty::LocalPosition: t.SetLocalPosition(body.endVector); break;
                    case TransformProperty::LocalScale: t.SetLocalScale(body.endVector); break;
                    case TransformProperty::Rotation: t.SetRotation(body.endRotation); break;
                    case TransformProperty::LocalRotation: t.SetLocalRotation(body.endRotation); break;
                }
            }
        },
        record.body);
    return ok;
}

// Two separate ties can end a tween: the object given to SetLink and, for a transform tween, the
// transform's owner. A sequence is checked here for its own link only; its steps are checked when
// they run.
bool TweenManager::LinksAlive(const TweenRecord& record) const {
    if (record.link && record.link->target == nullptr) return false;
    if (const auto* body = std::get_if<TransformBody>(&record.body)) {
        return body->anchor && body->anchor->target != nullptr;
    }
    return true;
}

void TweenManager::Fail(TweenRecord& record) {
    // A sequence cannot do what it was built for without one of its tweens.
    TweenRecord* root = &record;
    while (root->owner != nullptr) root = root->owner;
    KillRecord(*root, false);  // reaches `record` on the way down
}

void TweenManager::KillRecord(TweenRecord& record, bool complete) {
    // Makes a repeated kill harmless and leaves a sequence's completed steps as they are.
    if (record.state == TweenState::Free || record.IsDone()) return;
    if (complete) {
        // Captures the start value now, as a relative end depends on it. With a delay this only
        // enters Delaying, and the endless advance below then runs through the delay too.
        if (record.state == TweenState::Pending) Start(record);
        if (!record.IsDone()) Advance(record, Forever);
        if (record.IsDone()) return;
    }
    // Only marks the record: the kill may come from one of its own callbacks, whose storage must
    // outlive the call. Compact frees it later.
    record.state = TweenState::Killed;
    if (auto* body = std::get_if<SequenceBody>(&record.body)) {
        for (SequenceStep& step : body->steps) {
            if (step.tween != nullptr) KillRecord(*step.tween, false);
        }
    }
}

// A step's delay counts towards its sequence, while a record's own delay is left out. A 1 second
// tween delayed by 0.5 and an interval of 0.25 add up to 1.75.
double TweenManager::DurationOf(const TweenRecord& record) const {
    if (const auto* body = std::get_if<SequenceBody>(&record.body)) {
        double total = 0.0;
        for (const SequenceStep& step : body->steps) {
            if (step.kind == SequenceStep::Kind::Tween) total += step.tween->delay + DurationOf(*step.tween);
            if (step.kind == SequenceStep::Kind::Interval) total += step.seconds;
        }
        return total;
    }
    if (record.begun) return record.duration;
    // The distance is unknown until the start, so a sequence's total can grow as its speed-based
    // steps begin.
    if (record.speedBased) return 0.0;
    return record.durationSetting > 0.0f ? static_cast<double>(record.durationSetting) : 0.0;
}

bool TweenManager::Append(TweenRecord& sequence, const TweenHandle& tween) {
    TweenManager* manager = nullptr;
    TweenRecord* child = tween.Record(&manager);
    // Ids are numbered per manager, so the same id may name a different tween in another world.
    if (child == nullptr || manager != this) {
        Log::Warning("tween sequence: cannot append a tween that is not active in this world");
        return false;
    }
    if (child->state != TweenState::Pending || child->owner != nullptr) {
        Log::Warning("tween sequence: cannot append a tween that has started or belongs to a sequence");
        return false;
    }
    // Looks through all enclosing sequences as well. A loop of owners would make the climb in Fail
    // endless.
    for (const TweenRecord* s = &sequence; s != nullptr; s = s->owner) {
        if (s == child) {
            Log::Warning("tween sequence: cannot append a sequence to itself");
            return false;
        }
    }
    // Takes effect at once: the frame loop and the kill functions skip the child from now on, even
    // while it is still listed in `_active`.
    child->owner = &sequence;
    SequenceStep step;
    step.kind = SequenceStep::Kind::Tween;
    step.tween = child;
    std::get<SequenceBody>(sequence.body).steps.push_back(std::move(step));
    return true;
}

// --- Killing ---------------------------------------------------------------------------------

int TweenManager::Kill(const void* target, bool complete) {
    // Null means no target, which many tweens share, so it must not match them all.
    if (target == nullptr) return 0;
    int count = 0;
    // Completions may make tweens; those are not this call's business.
    const std::size_t size = _active.size();
    for (std::size_t i = 0; i < size; ++i) {
        TweenRecord& record = *_active[i];
        // Tested in every round, because a completion run earlier in this loop may have ended
        // later records. Steps of a sequence are passed over whatever their target.
        if (record.owner != nullptr || record.state == TweenState::Free || record.IsDone()) continue;
        if (record.target != target) continue;
        KillRecord(record, complete);
        ++count;
    }
    return count;
}

// With `complete`, tweens made by the completions lie past `size` and outlive this call.
int TweenManager::KillAll(bool complete) {
    int count = 0;
    const std::size_t size = _active.size();
    for (std::size_t i = 0; i < size; ++i) {
        TweenRecord& record = *_active[i];
        if (record.owner != nullptr || record.state == TweenState::Free || record.IsDone()) continue;
        KillRecord(record, complete);
        ++count;
    }
    return count;
}

// Counts one by one because `_active` also holds finished and newly appended records until the
// next Compact.
int TweenManager::ActiveCount() const {
    int count = 0;
    for (const TweenRecord* record : _active) {
        if (record->owner == nullptr && record->state != TweenState::Free && !record->IsDone()) ++count;
    }
    return count;
}

}  // namespace engine
