#pragma once

#include <cstdint>
#include <vector>

#include "engine/time/Routine.h"

namespace engine {

class Clock;

/// Identifies a started routine; stopping through it is harmless once the routine ended.
struct RoutineHandle {
    std::uint64_t id = 0;  ///< 0 means "no routine"
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

/// Runs timed routines. Starting a routine runs its first step at once, inside the call;
/// later steps run in the frame loop's routine step (frames and seconds) or its
/// end-of-frame step. Each routine has an owner key (a component, usually) so that all
/// of an owner's routines can be stopped together. A routine that throws is logged as an
/// error and ends; the others go on.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts the routine for `owner` and runs it up to its first wait. Returns an empty
    /// handle when the routine finished within that first step.
    RoutineHandle Start(Routine routine, const void* owner = nullptr);
    /// Stops a routine; it never resumes. Safe on an ended routine and from inside the
    /// routine itself (it is then torn down when it next suspends).
    void Stop(RoutineHandle handle);
    /// Stops every routine started for `owner`.
    void StopAllOwnedBy(const void* owner);
    /// True while the routine has not ended or been stopped.
    bool IsRunning(RoutineHandle handle) const;
    /// Number of routines alive.
    std::size_t RunningCount() const;

    /// Resumes routines waiting on frames or seconds whose wait is over (frame loop).
    void ResumeTimed();
    /// Resumes routines waiting for the end of the frame (frame loop, after rendering).
    void ResumeEndOfFrame();

private:
    struct Entry {
        std::uint64_t id;
        const void* owner;
        coro::coroutine_handle<Routine::promise_type> handle;
        std::int64_t frameStamp;  // frame in which the current wait began
        double due;               // for second waits: clock time at which it ends
        bool stopped;
        bool running;  // inside its own resume: torn down when it next suspends
    };

    /// Runs the routine until its next wait; returns false when it ended.
    bool Step(std::size_t index);
    void Compact();
    void Resume(bool endOfFrame);

    const Clock& _clock;
    std::vector<Entry> _entries;
    std::uint64_t _nextId = 1;
    int _iterating = 0;
};

}  // namespace engine
