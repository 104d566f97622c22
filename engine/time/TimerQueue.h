#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/time/InplaceFunction.h"

namespace engine {

class Clock;

/// Which clock a wait counts on.
enum class TimeKind {
    Scaled,  ///< game time: stands still while the time scale is 0 (the default)
    Real,    ///< wall time since start-up: ignores the time scale
};

/// A pending one-shot callback of a TimerQueue. Cancelling it, or letting the queue go
/// away, means the callback never runs. Copies refer to the same timer.
class TimerHandle {
public:
    TimerHandle() = default;

    /// Stops the timer if it has not fired yet; harmless afterwards.
    void Cancel();
    /// True while the callback is still due to run.
    bool IsPending() const;

private:
    friend class TimerQueue;
    struct Shared;
    TimerHandle(std::weak_ptr<Shared> queue, std::uint64_t id) : _queue(std::move(queue)), _id(id) {}
    std::weak_ptr<Shared> _queue;
    std::uint64_t _id = 0;
};

/// What a timer runs: kept inside the queue's own storage, so scheduling allocates nothing
/// once the queue has held as many timers before. Captures larger than its 64 bytes do not
/// compile (keep the state elsewhere and capture a pointer or a weak reference to it).
using TimerCallback = InplaceFunction<void(), 64>;

/// One-shot callbacks after a number of seconds of scaled or real time, run in the frame
/// loop's timer step in the order they fall due. A callback that throws is logged as an
/// error and the others still run. Its storage keeps its capacity, so a steady number of
/// timers alive allocates nothing.
class TimerQueue {
public:
    explicit TimerQueue(const Clock& clock);
    ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    /// Runs `callback` once, `seconds` from now on the given clock (0 or less: at the next
    /// timer step).
    TimerHandle Schedule(float seconds, TimerCallback callback, TimeKind kind = TimeKind::Scaled);

    /// Runs every callback that has fallen due. Called by the frame loop.
    void Tick();

    /// Number of timers still pending.
    std::size_t PendingCount() const;

private:
    struct Entry {
        std::uint64_t id;
        double due;
        TimeKind kind;
        TimerCallback callback;
    };

    const Clock& _clock;
    std::shared_ptr<TimerHandle::Shared> _shared;
    std::vector<Entry> _entries;
    std::vector<Entry> _due;
};

}  // namespace engine
