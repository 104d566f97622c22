/*
 * Drives coroutines from a vector of entries, each holding a coroutine handle it owns, the current
 * wait and two state flags. Start and both resume passes go through Step, which runs a routine to
 * its next suspension and then either records the new wait or destroys the frame. Because routine
 * code can call back into the scheduler, _iterating counts nested passes, and ended entries stay
 * in place until the outermost one finishes.
 */
#include "engine/time/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {

namespace {

// Rethrowing is how the stored exception's type is recovered. The pointer must not be null, which
// Step checks before calling.
void LogRoutineError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        Log::Error(std::string("routine failed: ") + ex.what());
    } catch (...) {
        Log::Error("routine failed with a non-standard exception");
    }
}

}  // namespace

RoutineScheduler::RoutineScheduler(const Clock& clock) : _clock(clock) {}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : _entries) {
        if (e.handle) e.handle.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner) {
    auto handle = routine.Release();
    if (!handle) return {};
    const std::uint64_t id = _nextId++;
    _entries.push_back(Entry{id, owner, handle, 0, 0.0, false, false});
    const std::size_t index = _entries.size() - 1;
    ++_iterating;  // keep indices stable while the first step runs
    const bool alive = Step(index);
    --_iterating;
    // A routine started from inside another leaves the count above zero here, so the outer pass
    // keeps its indices and compacts later.
    if (_iterating == 0) Compact();
    return alive ? RoutineHandle{id} : RoutineHandle{};
}

bool RoutineScheduler::Step(std::size_t index) {
    auto handle = _entries[index].handle;
    _entries[index].running = true;
    handle.resume();  // may start or stop routines: _entries may grow, so re-index after
    Entry& entry = _entries[index];
    entry.running = false;
    auto& promise = handle.promise();
    if (promise.error) {
        LogRoutineError(promise.error);
        promise.error = nullptr;
        entry.stopped = true;
    }
    if (handle.done()) entry.stopped = true;
    // Also reached when the routine stopped itself during resume: Stop only set the flag, and the
    // frame can be destroyed now that it is suspended.
    if (entry.stopped) {
        handle.destroy();
        entry.handle = nullptr;
        return false;
    }
    entry.frameStamp = _clock.FrameCount();
    const bool real = promise.wait == RoutineWait::RealSeconds;
    // A 0.5 second wait begun at clock time 2.0 is due at 2.5. Frame and end-of-frame waits get a
    // value too, but Resume doesn't read it.
    entry.due = _clock.Now(real ? TimeKind::Real : TimeKind::Scaled) + static_cast<double>(promise.waitSeconds);
    return true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (Entry& e : _entries) {
        if (e.id != handle.id || e.stopped) continue;
        e.stopped = true;
        // A running coroutine's frame must not be destroyed under it, so Step does that after
        // resume returns.
        if (!e.running && e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
    }
    if (_iterating == 0) Compact();
}

void RoutineScheduler::StopAllOwnedBy(const void* owner) {
    // A null owner matches the routines started without one.
    for (Entry& e : _entries) {
        if (e.owner != owner || e.stopped) continue;
        e.stopped = true;
        if (!e.running && e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
    }
    if (_iterating == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.id == handle.id && !e.stopped; });
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineScheduler::ResumeTimed() { Resume(false); }

void RoutineScheduler::ResumeEndOfFrame() { Resume(true); }

void RoutineScheduler::Resume(bool endOfFrame) {
    ++_iterating;
    // Routines started during this pass wait for the next one.
    const std::size_t count = _entries.size();
    const std::int64_t frame = _clock.FrameCount();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = _entries[i];
        // This check must precede the promise access, since a stopped entry may have a null
        // handle.
        if (e.stopped) continue;
        const RoutineWait wait = e.handle.promise().wait;
        bool ready = false;
        if (endOfFrame) {
            ready = wait == RoutineWait::EndOfFrame;
        } else {
            switch (wait) {
                // A wait begun in frame 10 ends in frame 11 at the earliest, so even a zero-second
                // wait skips to a later frame.
                case RoutineWait::Frame: ready = frame > e.frameStamp; break;
                case RoutineWait::ScaledSeconds: ready = frame > e.frameStamp && _clock.Time() >= e.due; break;
                case RoutineWait::RealSeconds: ready = frame > e.frameStamp && _clock.RealTime() >= e.due; break;
                case RoutineWait::None:
                case RoutineWait::EndOfFrame: break;
            }
        }
        if (ready) Step(i);
    }
    --_iterating;
    if (_iterating == 0) Compact();
}

void RoutineScheduler::Compact() {
    // Erasing keeps the remaining entries in start order, which is the order Resume visits them.
    std::erase_if(_entries, [](const Entry& e) {
        return e.stopped && !e.handle;
    });
}

}  // namespace engine
