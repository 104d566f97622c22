/*
 * Computes the easing curves in two stages: Evaluate settles the ends and out-of-range input, then
 * Inner applies the chosen curve's formula. The formulas therefore need to hold only strictly
 * between 0 and 1, and some do not land exactly on 0 or 1 by themselves. The InOut curves are two
 * half-size pieces that meet at 0.5.
 */
#include "engine/tween/EaseFunctions.h"

#include <cmath>
#include <numbers>

namespace engine::EaseFunctions {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float BackOvershoot = 1.70158f;                  // about 10 % past the end
// Larger because each InOut half is scaled down by two: the dip still comes to about 0.1 of the
// whole way.
constexpr float BackOvershootInOut = BackOvershoot * 1.525f;
constexpr float ElasticStep = 2.0f * Pi / 3.0f;            // one spring period is 0.3 of the duration
constexpr float ElasticStepInOut = 2.0f * Pi / 4.5f;       // each half springs with period 0.45

float Pow(float base, float exponent) { return std::pow(base, exponent); }

float OutBounce(float t) {
    // Four parabolas, each bounce a quarter as high as the one before.
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    // Since n is d squared, this parabola reaches 1 exactly at t = 1/d, about 0.364, which is the
    // first impact.
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        // Shifts t to the middle of the bounce. At either edge t is 0.5/d away, giving 0.25 + 0.75
        // = 1, so neighbouring pieces join without a jump; the later pieces work the same way.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The curves for 0 < t < 1; Evaluate pins the ends.
float Inner(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;

        case Ease::InSine: return 1.0f - std::cos(t * Pi / 2.0f);
        case Ease::OutSine: return std::sin(t * Pi / 2.0f);
        case Ease::InOutSine: return -(std::cos(Pi * t) - 1.0f) / 2.0f;

        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        // Both halves give 0.5 at t = 0.5. At 0.75 the second gives 1 - 0.5 * 0.5 / 2 = 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - Pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;

        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - Pow(1.0f - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - Pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;

        case Ease::InQuart: return Pow(t, 4.0f);
        case Ease::OutQuart: return 1.0f - Pow(1.0f - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8.0f * Pow(t, 4.0f) : 1.0f - Pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;

        case Ease::InQuint: return Pow(t, 5.0f);
        case Ease::OutQuint: return 1.0f - Pow(1.0f - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16.0f * Pow(t, 5.0f) : 1.0f - Pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;

        // Tends to 2^-10, about 0.001, as t nears 0, so the exact 0 there comes from Evaluate.
        case Ease::InExpo: return Pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - Pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? Pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - Pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;

        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - Pow(2.0f * t, 2.0f))) / 2.0f
                            : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;

        // Negative while t is below about 0.63: at 0.5 it gives roughly -0.088.
        case Ease::InBack: return (BackOvershoot + 1.0f) * t * t * t - BackOvershoot * t * t;
        case Ease::OutBack:
            return 1.0f + (BackOvershoot + 1.0f) * Pow(t - 1.0f, 3.0f) + BackOvershoot * Pow(t - 1.0f, 2.0f);
        case Ease::InOutBack: {
            constexpr float s = BackOvershootInOut;
            return t < 0.5f ? (Pow(2.0f * t, 2.0f) * ((s + 1.0f) * 2.0f * t - s)) / 2.0f
                            : (Pow(2.0f * t - 2.0f, 2.0f) * ((s + 1.0f) * (t * 2.0f - 2.0f) + s) + 2.0f) / 2.0f;
        }

        // The 10.75 offset sets the phase: at t = 1 the angle is -0.75 * ElasticStep, a quarter
        // turn back, so the sine is -1 and the result 1.
        case Ease::InElastic: return -Pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ElasticStep);
        case Ease::OutElastic: return Pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * ElasticStep) + 1.0f;
        case Ease::InOutElastic: {
            // At t = 0.5 the angle is again a quarter turn back, so wave is -1 and both halves
            // below give 0.5.
            const float wave = std::sin((20.0f * t - 11.125f) * ElasticStepInOut);
            return t < 0.5f ? -(Pow(2.0f, 20.0f * t - 10.0f) * wave) / 2.0f
                            : (Pow(2.0f, -20.0f * t + 10.0f) * wave) / 2.0f + 1.0f;
        }

        // OutBounce turned round in both time and value, so the small bounces come first.
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    return t;  // a value outside the enum: behave as Linear rather than jump
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Written so NaN falls to 0; pinning the ends makes every curve exact there, whatever
    // rounding its formula has.
    if (!(t > 0.0f)) return 0.0f;
    // NaN has already returned 0 by now, so this catches 1 and above, infinity included.
    if (!(t < 1.0f)) return 1.0f;
    return Inner(ease, t);
}

}  // namespace engine::EaseFunctions
