#pragma once

#include <string>

#include "engine/animation/AnimationClip.h"

namespace engine {

/// One state of an animator controller: a named clip with its playback settings.
struct AnimatorState {
    /// Name the game addresses it by (Play, CurrentStateName).
    std::string name;
    /// The timeline this state plays.
    AnimationClip clip;
    /// Playback multiplier of this state (1 = the clip's own pace).
    float speed = 1.0f;
    /// Float parameter that further multiplies the speed; empty for none.
    std::string speedParameter;
    /// Float parameter giving the normalised time (0..1) a transition enters the state at;
    /// empty for none. Play always starts at 0.
    std::string cycleOffsetParameter;
};

}  // namespace engine
