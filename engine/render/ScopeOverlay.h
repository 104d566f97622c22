#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderScene.h"

namespace engine {

/// The view through a rifle scope, drawn over the whole 3D view and under the interface
/// while the component is enabled: everything outside a centred circle is covered by the
/// vignette colour (with a soft edge), and a duplex reticle crosses the circle: thin lines
/// near the centre, thick posts towards the rim. Game code shows it by enabling the
/// component and fades it with `opacity`; it never draws anything itself.
///
/// Sizes are fractions of the output's height, so the scope looks the same at any
/// resolution and aspect.
class ScopeOverlay final : public Component {
    LONGSHOT_COMPONENT(ScopeOverlay)
public:
    ScopeOverlay() = default;

    /// Shows the overlay (enables the component).
    void Show() { SetEnabled(true); }
    /// Hides it.
    void Hide() { SetEnabled(false); }

    /// Opacity of the whole overlay, 0 (invisible) to 1.
    float opacity = 1.0f;
    /// Radius of the clear circle, fraction of the output's height.
    float radius = 0.46f;
    /// Width of the soft edge of the circle, fraction of the output's height.
    float softness = 0.02f;
    /// Colour outside the circle.
    Color color = Color::Black();
    /// Colour of the reticle lines.
    Color reticleColor{0.0f, 0.0f, 0.0f, 0.9f};
    /// Width of the thin reticle lines, fraction of the output's height (posts are 4 times).
    float reticleThickness = 0.0025f;
    /// Where the thin lines give way to the posts, fraction of the radius from the centre.
    float postStart = 0.5f;

    /// opacity, radius, softness, color, reticleColor, reticleThickness, postStart (all optional).
    static void DescribeFields(FieldSet<ScopeOverlay>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSceneMembership<ScopeOverlay> _membership;
};

}  // namespace engine
