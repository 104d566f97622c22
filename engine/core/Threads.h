#pragma once

namespace engine {

/// Whether the engine may run work on threads of its own: the scene loader's preparation, the
/// background navigation build and the JSON-lines writers. A build without threads (the web
/// build: WebAssembly without shared memory) does that same work on the main thread, in the
/// same order, so what the game sees (held-back activation, lines in order) does not change;
/// only the frame that pays for it does. Tests turn threads off to check exactly that.
class Threads {
public:
    /// True when this build can start threads at all.
    static constexpr bool Supported =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        false;
#else
        true;
#endif

    /// True when work may go to a thread now: supported, and not turned off.
    static bool Enabled() { return Supported && !_disabled; }
    /// Turns threads off (or back on, where supported) for work started from now on.
    static void SetEnabled(bool enabled) { _disabled = !enabled; }

private:
    static inline bool _disabled = false;
};

}  // namespace engine
