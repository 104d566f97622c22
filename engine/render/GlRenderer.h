#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/math/Vector.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderScale.h"

namespace engine {

class DebugLines;
class World;

/// How a GlRenderer is set up.
struct GlRendererOptions {
    /// The TrueType font text is drawn with (content/fonts/DejaVuSans.ttf in the game).
    std::filesystem::path fontPath;
    /// Merge static mesh renderers of one material into a few large draws.
    bool batchStatic = true;
    /// Width and height of the sun's shadow map, pixels (1024 keeps software GL at speed;
    /// with the default shadow distance a texel is a tenth of a world unit).
    int shadowMapSize = 1024;
    /// The savings that keep a frame within a phone's budget: the static part of the shadow
    /// map drawn once and only moving casters each frame, static geometry batched by area so
    /// that what lies outside the view and the shadow's reach is skipped, shading chosen per
    /// draw (no texture look-up for untextured materials, lighting and fog per vertex far
    /// away), the sky without per-pixel work and nothing drawn under an opaque scope mask.
    /// Off: every frame draws as the renderer did before them (benchmarks compare the two).
    bool frameSavings = true;
    /// How finely the 3D view is drawn (see SetRenderScale).
    RenderScale renderScale = RenderScale::Fixed(1.0f);
};

/// What the renderer did in the last frame (since BeginFrame), for benchmarks and tests.
struct RenderStats {
    int drawCalls = 0;       ///< GL draw calls of every kind
    int triangles = 0;       ///< triangles submitted
    int meshesDrawn = 0;     ///< dynamic mesh renderers drawn
    int meshesCulled = 0;    ///< mesh renderers skipped as outside the view
    int staticBatches = 0;   ///< static batches drawn
    int staticRebuilds = 0;  ///< times the static batches were rebuilt
    int effectQuads = 0;     ///< particle, billboard and trail quads
    int uiVertices = 0;      ///< interface triangles' corners
    int shadowCasters = 0;   ///< casters drawn into the shadow map (static ones only when it was redrawn)
    int staticShadowRedraws = 0;  ///< times the static part of the shadow map was drawn again
    int farDraws = 0;        ///< draws shaded the far way (lighting and fog per vertex)
    float renderScale = 1.0f;  ///< fraction of the screen's width and height the 3D view was drawn at
};

/// The OpenGL renderer (3.3 core, or ES 3.0): install it with RenderModule::SetRenderer.
///
/// A camera's view, in order: the sun's shadow map; opaque meshes (static ones merged into
/// one batch per material, dynamic ones sorted by material and mesh), lit by the sun
/// (DirectionalLight), the hemisphere ambient and the fog of SceneLighting (a scene with
/// neither gets a default sun as well as the default lighting); the sky gradient
/// where nothing was drawn; transparent meshes (material alpha below 1) back to front; the
/// effects (ParticleBurst, Billboard, TrailRenderer). At the end of a frame, over every
/// camera that drew to the screen: the scope overlay (ScopeOverlay) and then every enabled
/// canvas of the interface in screen pixels (images with sprite, colour and fill; text).
///
/// The first camera that draws to the screen in a frame clears it to its background
/// colour; later ones clear only depth, so they draw over it. A camera drawing into a
/// RenderTarget clears it and has its pixels read back into the target's buffer.
///
/// Needs the GL context current on the calling thread for its whole life. Drawing a steady
/// scene allocates nothing; GPU copies of meshes and textures are made on first use and
/// dropped when the asset is gone.
class GlRenderer final : public IRenderer {
public:
    /// Sets up programs and buffers for `world`'s scenes. Throws std::runtime_error when a
    /// shader does not compile or the font cannot be read.
    explicit GlRenderer(World& world, GlRendererOptions options = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // --- IRenderer --------------------------------------------------------------------------
    void BeginFrame() override;
    void Render(Camera& camera, RenderTarget* target) override;
    void EndFrame() override;

    // --- Captures ---------------------------------------------------------------------------
    /// Draws the whole picture the player sees (every enabled camera that draws to the
    /// screen, the scope overlay and the interface) into `target` instead of the screen,
    /// laid out for the target's size, and reads it back into the target's pixels.
    void CaptureScreen(RenderTarget& target) override;

    // --- Settings and figures ---------------------------------------------------------------
    /// Turns static batching on or off (off: every renderer is its own draw).
    void SetBatchStatic(bool on);
    /// Turns the frame savings on or off (GlRendererOptions::frameSavings).
    void SetFrameSavings(bool on);
    /// How finely the 3D view of the cameras that draw to the screen is drawn: a fixed
    /// fraction of the screen's width and height, or automatic (chosen from the time between
    /// frames to hold 60 frames a second; each change is logged). Below 1 the view is drawn
    /// into a smaller image and stretched over the screen with a linear filter; the scope
    /// overlay and the interface are always drawn at the screen's own resolution. Cameras
    /// that draw into a RenderTarget draw at the target's size.
    void SetRenderScale(RenderScale scale) override;
    /// The setting last given.
    RenderScale GetRenderScale() const override;
    /// The fraction the 3D view is drawn at now (the fixed one, or the automatic choice).
    float CurrentRenderScale() const;
    /// What the last frame drew.
    const RenderStats& LastFrameStats() const;
    /// True when the context is OpenGL ES.
    bool IsEs() const;

    // --- What a developer sees over the picture ---------------------------------------------
    /// Lines drawn over the 3D view of every camera that draws to the screen (and so in
    /// captures of it), after its geometry and effects, without depth test; nullptr (the
    /// default) draws none. The renderer reads them each time it draws; keep them alive.
    void SetDebugLines(std::shared_ptr<const DebugLines> lines);
    /// Called at the end of every frame drawn to the screen (and of every CaptureScreen),
    /// after the interface, with the framebuffer to draw into bound and its size in pixels:
    /// a developer overlay draws itself there, over everything. Empty (the default) calls nothing.
    void SetScreenOverlay(std::function<void(Vector2Int size)> overlay);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
