#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// The standard easing curves a tween can follow: how the fraction of its duration that
/// has passed (0 to 1) maps to the fraction of the way from its start to its end value.
/// "In" curves start slowly, "Out" curves end slowly, "InOut" curves do both. Back curves
/// overshoot, Elastic curves spring and Bounce curves bounce at the end they are named for.
///
/// A tween whose ease is never set follows OutQuad (see DefaultEase).
enum class Ease {
    Linear,        ///< constant speed
    InSine,        ///< quarter sine wave: gentlest start
    OutSine,       ///< quarter sine wave: gentlest stop
    InOutSine,     ///< half sine wave
    InQuad,        ///< t squared
    OutQuad,       ///< mirror of InQuad (the default)
    InOutQuad,     ///< InQuad then OutQuad
    InCubic,       ///< t cubed
    OutCubic,      ///< mirror of InCubic
    InOutCubic,    ///< InCubic then OutCubic
    InQuart,       ///< t to the 4th
    OutQuart,      ///< mirror of InQuart
    InOutQuart,    ///< InQuart then OutQuart
    InQuint,       ///< t to the 5th
    OutQuint,      ///< mirror of InQuint
    InOutQuint,    ///< InQuint then OutQuint
    InExpo,        ///< exponential: almost still, then very fast
    OutExpo,       ///< mirror of InExpo
    InOutExpo,     ///< InExpo then OutExpo
    InCirc,        ///< quarter circle
    OutCirc,       ///< mirror of InCirc
    InOutCirc,     ///< InCirc then OutCirc
    InBack,        ///< backs up below the start before going
    OutBack,       ///< overshoots the end, then settles
    InOutBack,     ///< backs up at the start and overshoots at the end
    InElastic,     ///< growing spring oscillation around the start
    OutElastic,    ///< dying spring oscillation around the end
    InOutElastic,  ///< both spring ends
    InBounce,      ///< bounces off the start
    OutBounce,     ///< bounces on the end, like a dropped ball
    InOutBounce,   ///< bounces at both ends
};

/// The curve of a tween that never had SetEase: OutQuad, quick at first, gentle at the end.
inline constexpr Ease DefaultEase = Ease::OutQuad;

/// Number of curves; the enumerators run from 0 to EaseCount - 1 in the order above.
inline constexpr int EaseCount = 31;

/// The curve's name as content files write it: its enumerator's name ("InOutSine").
std::string_view EaseName(Ease ease);

/// The curve named `name` exactly as EaseName writes it (case matters), or nothing for a
/// name no curve has, so content validation can report the typo.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
