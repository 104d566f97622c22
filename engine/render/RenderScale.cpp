/*
 * Reads and prints a render scale setting, and steers a scale from measured frame times. AddFrame
 * collects a window of samples and decides only once it is full: down when the median is late, up
 * when it is early, or up as a trial after a long enough steady stretch. The next full window
 * judges a trial and undoes it if frames became late. Every change goes through SetScale, which
 * restarts the steady clock.
 */
#include "engine/render/RenderScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Numbers.h"

namespace engine {

namespace {

// The nearest multiple of Step at or below `fraction`, within Min..Max.
float FloorToStep(float fraction) {
    // The small addition absorbs rounding: a quotient of 6.9999 counts as 7 steps, not 6.
    const float steps = std::floor(fraction / RenderScale::Step + 1e-3f);
    return std::clamp(steps * RenderScale::Step, RenderScale::Min, RenderScale::Max);
}

}  // namespace

RenderScale RenderScale::Fixed(float fraction) {
    if (!std::isfinite(fraction)) fraction = Max;
    return RenderScale{false, std::clamp(fraction, Min, Max)};
}

// The whole text must be a number within Min..Max; "0.8x" or an out-of-range value is refused, not
// clamped.
std::optional<RenderScale> RenderScale::Parse(std::string_view text) {
    if (text == "auto") return Automatic();
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = Numbers::ParseDouble(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < Min || value > Max) return std::nullopt;
    return Fixed(static_cast<float>(value));
}

std::string RenderScale::ToString() const {
    if (automatic) return "auto";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(fixed));
    return text;
}

RenderScaleController::RenderScaleController(double budgetSeconds)
    : _budget(budgetSeconds > 0.0 && std::isfinite(budgetSeconds) ? budgetSeconds : 1.0 / 60.0) {}

void RenderScaleController::Reset() {
    _scale = RenderScale::Max;
    _count = 0;
    _lastMedian = 0.0;
    _steadySeconds = 0.0;
    _probeWait = FirstProbeSeconds;
    _probing = false;
    _beforeProbe = RenderScale::Max;
}

void RenderScaleController::SetScale(float scale) {
    _scale = std::clamp(scale, RenderScale::Min, RenderScale::Max);
    _steadySeconds = 0.0;
}

bool RenderScaleController::AddFrame(double seconds) {
    // Written as a negation so that NaN is dropped too. Dropped frames neither fill the window nor
    // add steady time.
    if (!(seconds > 0.0) || seconds > IgnoreAboveSeconds) return false;
    _samples[static_cast<std::size_t>(_count++)] = seconds;
    _steadySeconds += seconds;
    if (_count < Window) return false;
    _count = 0;
    std::array<double, Window> sorted = _samples;
    std::nth_element(sorted.begin(), sorted.begin() + Window / 2, sorted.end());
    const double median = sorted[Window / 2];
    const double fastest = *std::min_element(_samples.begin(), _samples.end());
    _lastMedian = median;
    // When even the fastest frame comes near the budget, the lateness limits below are scaled by
    // HeldLate or ProbeLate.
    const bool held = fastest >= _budget * Held;
    const bool late = median > _budget * (held ? HeldLate : 1.0);
    const float before = _scale;
    if (_probing) {
        _probing = false;
        if (median > _budget * (held ? ProbeLate : 1.0)) {
            // The step up cost the frame rate: back, and try again later.
            SetScale(_beforeProbe);
            _probeWait = std::min(_probeWait * 2.0, LongestProbeSeconds);
            return _scale != before;
        }
    }
    if (late) {
        if (_scale <= RenderScale::Min) return false;
        // Takes cost as growing with pixel count, the square of the scale: a median twice the
        // target gives about 0.71 of the scale. The next line drops at least one step, down to
        // Min.
        const double wanted = static_cast<double>(_scale) * std::sqrt(_budget * Aim / median);
        SetScale(std::min(FloorToStep(static_cast<float>(wanted)), _scale - RenderScale::Step));
        return _scale != before;
    }
    if (_scale >= RenderScale::Max) return false;
    if (median < _budget * Early) {
        // From a scale on the step grid, adding 1.5 steps and flooring climbs exactly one step;
        // the spare half guards against rounding.
        SetScale(FloorToStep(_scale + RenderScale::Step * 1.5f));
        return _scale != before;
    }
    if (_steadySeconds >= _probeWait) {
        _beforeProbe = _scale;
        _probing = true;
        SetScale(FloorToStep(_scale + RenderScale::Step * 1.5f));
        return _scale != before;
    }
    return false;
}

}  // namespace engine
