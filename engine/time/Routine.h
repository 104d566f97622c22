#pragma once

#include <cstddef>
#include <exception>
#include <utility>

#include "engine/time/Coroutine.h"
#include "engine/time/TimerQueue.h"

namespace engine {

class RoutineScheduler;

namespace detail {
/// Storage for routine frames: freed frames are kept by size and handed to the next routine
/// of that size, so starting the same routines again (a reload bar, a hide delay) allocates
/// nothing once they have run before. Frames above a few kilobytes go straight to the heap.
/// Each thread keeps its own.
void* AllocateRoutineFrame(std::size_t size);
/// Gives a frame back to the storage it came from; `size` is the one it was allocated with.
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

/// Suspends a routine until the next frame's routine step.
struct WaitForFrame {};

/// Suspends a routine for a number of seconds of scaled game time (stands still at time
/// scale 0). Resumes at the earliest in the next frame.
struct WaitForSeconds {
    float seconds = 0.0f;  ///< seconds of scaled time
};

/// Suspends a routine for a number of seconds of real time, whatever the time scale.
/// Resumes at the earliest in the next frame.
struct WaitForRealSeconds {
    float seconds = 0.0f;  ///< seconds of wall time
};

/// Suspends a routine until the end of the current frame, after rendering.
struct WaitForEndOfFrame {};

/// What a suspended routine is waiting for.
enum class RoutineWait { None, Frame, ScaledSeconds, RealSeconds, EndOfFrame };

/// A timed routine: a C++20 coroutine that waits on frames and time, run by a
/// RoutineScheduler. Write one as a function returning Routine that uses
/// `co_await WaitForSeconds{1.0f};` and friends, and start it through a component
/// (Component::StartRoutine) or a scheduler. The routine does nothing until started.
class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        float waitSeconds = 0.0f;
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        coro::suspend_always await_transform(WaitForFrame) noexcept { return Wait(RoutineWait::Frame, 0.0f); }
        coro::suspend_always await_transform(WaitForSeconds w) noexcept { return Wait(RoutineWait::ScaledSeconds, w.seconds); }
        coro::suspend_always await_transform(WaitForRealSeconds w) noexcept { return Wait(RoutineWait::RealSeconds, w.seconds); }
        coro::suspend_always await_transform(WaitForEndOfFrame) noexcept { return Wait(RoutineWait::EndOfFrame, 0.0f); }

    private:
        coro::suspend_always Wait(RoutineWait kind, float seconds) noexcept {
            wait = kind;
            waitSeconds = seconds;
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// True when this holds a coroutine that has not been handed to a scheduler.
    explicit operator bool() const { return static_cast<bool>(_handle); }

private:
    friend class RoutineScheduler;
    explicit Routine(coro::coroutine_handle<promise_type> h) : _handle(h) {}
    coro::coroutine_handle<promise_type> Release() { return std::exchange(_handle, nullptr); }
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = nullptr;
    }
    coro::coroutine_handle<promise_type> _handle;
};

}  // namespace engine
