#pragma once

#include <memory>
#include <vector>

#include "engine/core/WorldModule.h"

namespace engine {

class Camera;
class IRenderer;
class RenderTarget;

/// The world's drawing step. It knows every enabled camera of the world and, in the frame's
/// render step, has the installed renderer begin the frame, draw each camera in order of
/// Camera::Depth (lowest first; equal depths in the order the cameras were enabled), each
/// into its target texture or the screen, and end the frame (overlays and interface). With no renderer installed (the default, and what headless runs
/// and tests use) nothing is drawn.
///
/// The renderer is per world, like every module, so a test's fake renderer never outlives
/// its test. An exception from drawing one camera is logged and the other cameras still draw.
class RenderModule : public WorldModule {
public:
    explicit RenderModule(World& world);

    // --- Renderer ---------------------------------------------------------------------------
    /// Installs the renderer that draws this world's cameras; nullptr removes it.
    void SetRenderer(std::shared_ptr<IRenderer> renderer) { _renderer = std::move(renderer); }
    /// The installed renderer, or nullptr.
    IRenderer* Renderer() const { return _renderer.get(); }

    // --- Cameras ----------------------------------------------------------------------------
    /// Every camera that is enabled on an active object, in the order they were enabled.
    const std::vector<Camera*>& Cameras() const { return _cameras; }
    /// Draws one camera now into its target texture (or the screen), if a renderer is
    /// installed. Exceptions from the renderer reach the caller.
    void RenderCamera(Camera& camera);
    /// Draws the whole picture the player sees into `target` (see IRenderer::CaptureScreen).
    /// False, with the target untouched, when no renderer is installed. Exceptions from the
    /// renderer reach the caller.
    bool CaptureScreen(RenderTarget& target);

    // --- Frame ------------------------------------------------------------------------------
    /// In the render step, draws every enabled camera (see the class comment).
    void OnPhase(FramePhase phase, float deltaSeconds) override;

private:
    friend class Camera;
    void Register(Camera& camera);
    void Unregister(Camera& camera);

    std::shared_ptr<IRenderer> _renderer;
    std::vector<Camera*> _cameras;
    std::vector<Camera*> _drawOrder;  // reused every frame so drawing allocates nothing
};

}  // namespace engine
