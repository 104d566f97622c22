#pragma once

#include <vector>

#include "engine/animation/AnimationEvent.h"

namespace engine {

/// A clip as the animator sees it: a timeline with a length, a loop flag and events.
/// Poses are not part of it yet; the timeline alone sets reaction times and rates of fire.
struct AnimationClip {
    /// Length of one cycle, in seconds (more than 0).
    float length = 1.0f;
    /// True when playback wraps to the start at the end; otherwise it holds past the end.
    bool loop = false;
    /// Events on the timeline, sorted by time once the controller is built.
    std::vector<AnimationEvent> events;
};

}  // namespace engine
