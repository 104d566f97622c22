#pragma once

#include "engine/math/Vector.h"

namespace engine {
class Transform;
}

namespace game {

/// Small helpers on scene objects and the screen.
struct Utils {
    /// Destroys the scene object of every child of `transform`, from the last child to the
    /// first; the transform itself stays.
    static void DestroyChildren(engine::Transform& transform);
    /// The screen's width and height in pixels.
    static engine::Vector2Int ScreenSize();
};

}  // namespace game
