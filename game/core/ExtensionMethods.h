#pragma once

namespace engine {
class Camera;
}

namespace game {

/// Small conversions the game makes on engine objects.
struct ExtensionMethods {
    /// The vertical field of view, in degrees, that gives `camera` the horizontal field of view
    /// `horizontalFov` (degrees) at its current aspect: 2 · atan(tan(h / 2) / aspect).
    static float HorizontalToVerticalFieldOfView(const engine::Camera& camera, float horizontalFov);
};

}  // namespace game
