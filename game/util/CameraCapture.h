#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class Camera;
}

namespace game {

/// Draws one camera into an off-screen image and hands back the picture as PNG bytes.
class CameraCapture {
public:
    CameraCapture() = delete;

    /// Renders `camera` once into a new `width` × `height` target (with `depthBits` of depth
    /// and `antiAliasing` samples), reads it back and encodes it as PNG. The camera's own
    /// target is put back afterwards, whatever happens, so it draws to the screen again.
    /// Throws what rendering or encoding throws.
    static std::vector<std::uint8_t> RenderPng(engine::Camera& camera, int width, int height, int depthBits,
                                               int antiAliasing);
};

}  // namespace game
