/*
 * Keeps a process-wide list of live clocks, the fallback when the current one ends, and advances a
 * clock's real and scaled time per frame.
 */
#include "engine/time/Clock.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {
Clock* g_current = nullptr;
// Built during the first Clock's constructor, so it outlives even a static clock.
std::vector<Clock*>& LiveClocks() {
    static std::vector<Clock*> clocks;
    return clocks;
}
}  // namespace

Clock::Clock() : _timers(*this), _routines(*this) {
    LiveClocks().push_back(this);
    g_current = this;
}

Clock::~Clock() {
    auto& live = LiveClocks();
    // The list stays in creation order whatever MakeCurrent does: with A, B, C alive and A
    // current, ending A picks C.
    live.erase(std::find(live.begin(), live.end(), this));
    // Clocks may end in any order: the newest one still alive becomes current.
    if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

Clock& Clock::Current() {
    if (g_current == nullptr) throw std::logic_error("no clock is running (create a World or a Clock first)");
    return *g_current;
}

bool Clock::HasCurrent() { return g_current != nullptr; }

void Clock::MakeCurrent() { g_current = this; }

void Clock::BeginFrame(float realDeltaSeconds) {
    const float dt = std::max(realDeltaSeconds, 0.0f);
    ++_frameCount;
    _unscaledDeltaTime = dt;
    // At scale 0.5 a 0.02 s frame adds 0.01 s here; a later SetTimeScale counts from the next
    // BeginFrame.
    _deltaTime = dt * _timeScale;
    _realTime += dt;
    _time += static_cast<double>(_deltaTime);
}

void Clock::SetTimeScale(float scale) { _timeScale = std::max(scale, 0.0f); }

}  // namespace engine
