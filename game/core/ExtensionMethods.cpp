/*
 * Converts a field of view in double precision, narrowing to float only at the end.
 */
#include "game/core/ExtensionMethods.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/render/Camera.h"

namespace game {

float ExtensionMethods::HorizontalToVerticalFieldOfView(const engine::Camera& camera, float horizontalFov) {
    const double half = glm::radians(static_cast<double>(horizontalFov)) * 0.5;
    // With 90 degrees and aspect 2, tan(45°) / 2 is 0.5, giving about 53.13 degrees.
    const double vertical = 2.0 * std::atan(std::tan(half) / static_cast<double>(camera.Aspect()));
    return static_cast<float>(glm::degrees(vertical));
}

}  // namespace game
