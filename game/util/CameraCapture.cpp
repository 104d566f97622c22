/*
 * Borrows a camera for one frame: swaps in a temporary target, draws, swaps back and encodes the
 * pixels.
 */
#include "game/util/CameraCapture.h"

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/render/RenderTarget.h"

namespace game {

std::vector<std::uint8_t> CameraCapture::RenderPng(engine::Camera& camera, int width, int height, int depthBits,
                                                   int antiAliasing) {
    auto target = std::make_shared<engine::RenderTarget>(width, height, depthBits, antiAliasing);
    // The camera goes back to the screen even when drawing fails.
    struct Restore {
        engine::Camera& camera;
        std::shared_ptr<engine::RenderTarget> previous;
        ~Restore() { camera.SetTargetTexture(std::move(previous)); }
    } restore{camera, camera.TargetTexture()};
    camera.SetTargetTexture(target);
    camera.Render();
    // Puts the old target back before encoding starts. The pointer is copied, not moved, because
    // the destructor of `restore` sets the same target once more.
    camera.SetTargetTexture(restore.previous);
    return engine::Png::Encode(target->Width(), target->Height(), target->Pixels());
}

}  // namespace game
