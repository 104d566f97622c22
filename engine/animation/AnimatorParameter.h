#pragma once

#include <string>

namespace engine {

/// Kind of an animator parameter.
enum class AnimatorParameterType {
    Float,    ///< a number that drives speeds and cycle offsets
    Trigger,  ///< a flag that stays set until a transition consumes it
};

/// One parameter of an animator controller.
struct AnimatorParameter {
    /// Name the game addresses it by ("Offset", "Shooting", ...).
    std::string name;
    /// Float or trigger.
    AnimatorParameterType type = AnimatorParameterType::Float;
    /// Starting value of a float parameter (0 for triggers).
    float defaultValue = 0.0f;
};

}  // namespace engine
