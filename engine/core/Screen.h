#pragma once

#include "engine/math/Vector.h"

namespace engine {

/// Size of the output the game draws to, in pixels (origin bottom left, y up). The app sets
/// it from the window or the off-screen target; tests set it to what they need.
class Screen {
public:
    /// Width in pixels.
    static int Width() { return Size().x; }
    /// Height in pixels.
    static int Height() { return Size().y; }
    /// Width and height in pixels.
    static Vector2Int Size() { return Storage(); }
    /// Changes the size (both at least 1 pixel).
    static void SetSize(int width, int height) {
        Storage() = {width < 1 ? 1 : width, height < 1 ? 1 : height};
    }

private:
    static Vector2Int& Storage() {
        static Vector2Int size{1280, 720};
        return size;
    }
};

}  // namespace engine
