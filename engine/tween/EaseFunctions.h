#pragma once

#include "engine/tween/Ease.h"

namespace engine {

/// The easing curves as functions, for tweens and for anything else that wants a curve
/// picked by name (fades, camera moves in content).
namespace EaseFunctions {

/// The eased fraction of the way from start to end for the fraction `t` of the duration.
/// `t` is clamped to 0..1 (NaN counts as 0); every curve gives exactly 0 at 0 and exactly
/// 1 at 1. Back and Elastic curves leave 0..1 in between, every other curve stays inside.
float Evaluate(Ease ease, float t);

}  // namespace EaseFunctions
}  // namespace engine
