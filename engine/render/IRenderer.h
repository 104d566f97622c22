#pragma once

#include "engine/render/RenderScale.h"

namespace engine {

class Camera;
class RenderTarget;

/// What draws a camera's view. The OpenGL renderer implements it with the front end; until
/// one is installed (RenderModule::SetRenderer) cameras draw nothing, which is what
/// headless tests want.
class IRenderer {
public:
    virtual ~IRenderer() = default;

    /// Starts a frame's drawing to the screen, before the frame's cameras draw.
    virtual void BeginFrame() {}
    /// Draws what `camera` sees into `target`, or into the screen when `target` is nullptr.
    /// Uses the camera's view and projection matrices and its background colour.
    virtual void Render(Camera& camera, RenderTarget* target) = 0;
    /// Ends the frame's drawing to the screen, after its cameras: what lies over every
    /// camera's view (overlays, the interface) is drawn here.
    virtual void EndFrame() {}
    /// Draws the whole picture the player sees (every camera drawing to the screen, the
    /// overlays and the interface) into `target`, laid out for its size, and reads it back
    /// into its pixels. A renderer that cannot leaves the target as it is.
    virtual void CaptureScreen(RenderTarget& target) { (void)target; }
    /// How finely the 3D view is drawn (a player's render-quality setting); a renderer that
    /// always draws at the screen's resolution ignores it.
    virtual void SetRenderScale(RenderScale scale) { (void)scale; }
    /// The render scale last given (a fixed 1 for a renderer that ignores it).
    virtual RenderScale GetRenderScale() const { return RenderScale::Fixed(1.0f); }
};

}  // namespace engine
