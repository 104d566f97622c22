#pragma once

#include <cstdint>

#include "engine/time/RoutineScheduler.h"
#include "engine/time/TimerQueue.h"

namespace engine {

/// Frame and game time of one running world: scaled and real time, their per-frame
/// deltas, the time scale and the frame count, with the world's timers and routines.
/// Times are in seconds.
///
/// One clock is "current" at a time (the running world's); engine code that needs the time
/// without being handed a clock (tweens, reactive delays, routines) reads Clock::Current().
class Clock {
public:
    /// Length of one fixed physics step, in seconds of scaled time.
    static constexpr float FixedDeltaTime = 0.02f;

    Clock();
    ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    /// The current clock. Fails loudly when none exists.
    static Clock& Current();
    /// True when a clock is current.
    static bool HasCurrent();
    /// Makes this clock the current one (a new clock makes itself current).
    void MakeCurrent();

    // --- Frame advance -----------------------------------------------------------------
    /// Starts a new frame that lasted `realDeltaSeconds` of wall time: bumps the frame count
    /// and advances real time by it and scaled time by it times the time scale.
    void BeginFrame(float realDeltaSeconds);

    // --- Reading the time --------------------------------------------------------------
    /// Scaled seconds the current frame lasted.
    float DeltaTime() const { return _deltaTime; }
    /// Real seconds the current frame lasted.
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    /// Scaled seconds since start-up.
    double Time() const { return _time; }
    /// Real seconds since start-up.
    double RealTime() const { return _realTime; }
    /// Seconds on the given clock since start-up.
    double Now(TimeKind kind) const { return kind == TimeKind::Scaled ? _time : _realTime; }
    /// Delta of the current frame on the given clock.
    float Delta(TimeKind kind) const { return kind == TimeKind::Scaled ? _deltaTime : _unscaledDeltaTime; }
    /// Frames begun since start-up (0 before the first frame).
    std::int64_t FrameCount() const { return _frameCount; }

    /// Multiplier from real to scaled time; 0 stops scaled time. Never negative.
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale);

    // --- Services on this clock --------------------------------------------------------
    /// One-shot callbacks on scaled or real time.
    TimerQueue& Timers() { return _timers; }
    /// Coroutine routines waiting on frames, seconds or the end of the frame.
    RoutineScheduler& Routines() { return _routines; }

private:
    float _deltaTime = 0.0f;
    float _unscaledDeltaTime = 0.0f;
    double _time = 0.0;
    double _realTime = 0.0;
    std::int64_t _frameCount = 0;
    float _timeScale = 1.0f;
    TimerQueue _timers;
    RoutineScheduler _routines;
};

}  // namespace engine
