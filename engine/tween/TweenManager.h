#pragma once

// The tween module is ours rather than a packaged tweening library: the curves are a page
// of standard formulas, and what the game needs around them (frame-phase timing on scaled
// and real time, handles that go inert, kill by target, tweens that die with their scene
// object, sequences with callbacks, no allocation per frame) is the bulk of the work and
// belongs to our frame loop.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/WorldModule.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

namespace detail {
struct TweenRecord;
struct SequenceStep;
}  // namespace detail

/// Runs a world's tweens and sequences: every one that is running advances in the frame's
/// Tweens phase, in the order they were made (the timing rules are on Tween). Storage is
/// pooled and reused: records, their callbacks (held inline) and sequences' step lists,
/// which keep their capacity from one sequence to the next. So neither a frame of running
/// tweens nor making tweens and sequences allocates; only growing past the most tweens
/// (or the longest sequences) alive so far does.
///
/// An exception escaping a tween's completion, a sequence's callback step, or a getter or
/// setter is caught at that one call and written to the engine log as an error; the other
/// tweens go on. A tween whose getter or setter threw is killed without completing (and
/// so is the sequence it belongs to).
class TweenManager final : public WorldModule {
public:
    /// Made by World::GetModule<TweenManager>() on first use.
    explicit TweenManager(World& world);
    ~TweenManager() override;

    /// The current world's manager (made on first use). Fails loudly without a world.
    static TweenManager& Current();

    // --- Frame -------------------------------------------------------------------------------
    /// Advances the tweens in FramePhase::Tweens; other phases do nothing.
    void OnPhase(FramePhase phase, float deltaSeconds) override;

    // --- Killing -----------------------------------------------------------------------------
    /// Kills every tween and sequence whose target is `target` (see TweenHandle::Kill for
    /// `complete`) and returns how many. Tweens inside sequences go with their sequence and
    /// are not matched on their own.
    int Kill(const void* target, bool complete = false);
    /// Kills every tween and sequence and returns how many.
    int KillAll(bool complete = false);

    // --- Bookkeeping -------------------------------------------------------------------------
    /// Tweens and sequences made and not yet completed or killed (those inside sequences
    /// not counted).
    int ActiveCount() const;
    /// Makes room for `count` tweens alive at once, so reaching that many later allocates
    /// nothing (their callbacks live in the records).
    void Reserve(std::size_t count);

private:
    friend class Tween;
    friend class TweenHandle;
    friend class SequenceHandle;

    // Making and finding records.
    detail::TweenRecord& Acquire();
    TweenHandle HandleOf(const detail::TweenRecord& record) const;
    detail::TweenRecord* Find(std::uint64_t id) const;
    void Release(detail::TweenRecord& record);
    std::vector<detail::SequenceStep> TakeStepList();
    void Compact();

    // Running them.
    void Start(detail::TweenRecord& record);
    void Begin(detail::TweenRecord& record);
    double Advance(detail::TweenRecord& record, double seconds);
    double AdvanceSequence(detail::TweenRecord& sequence, double seconds);
    void Finish(detail::TweenRecord& record);
    bool Capture(detail::TweenRecord& record);
    bool Apply(detail::TweenRecord& record, float eased);
    bool ApplyEnd(detail::TweenRecord& record);
    bool LinksAlive(const detail::TweenRecord& record) const;
    void Fail(detail::TweenRecord& record);
    void KillRecord(detail::TweenRecord& record, bool complete);
    double DurationOf(const detail::TweenRecord& record) const;
    bool Append(detail::TweenRecord& sequence, const TweenHandle& child);

    std::shared_ptr<TweenManager> _self;  // owns nothing: handles hold weak references to it
    std::vector<std::unique_ptr<detail::TweenRecord>> _slots;
    std::vector<std::uint32_t> _freeSlots;
    std::vector<detail::TweenRecord*> _active;  // not-yet-released records outside sequences, in making order
    std::vector<std::vector<detail::SequenceStep>> _stepLists;  // released sequences' emptied steps, capacity kept
};

}  // namespace engine
