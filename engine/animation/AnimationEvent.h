#pragma once

#include <string>
#include <variant>

namespace engine {

/// The optional value an animation event hands to its operation: none, a float, an int or
/// a string, as authored on the clip.
using AnimationEventArgument = std::variant<std::monostate, float, int, std::string>;

/// A moment on a clip's timeline that calls a component operation by name when playback
/// passes it.
struct AnimationEvent {
    /// Clip time of the event, in seconds from the clip's start (0 to the clip's length).
    float time = 0.0f;
    /// Name of the operation to call on the animator's object ("OnShot", say).
    std::string operation;
    /// Value passed to operations that take one.
    AnimationEventArgument argument;
};

}  // namespace engine
