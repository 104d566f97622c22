#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderScene.h"

namespace engine {

/// The light and air of a scene, apart from the sun: the ambient light, the fog and the
/// sky. One per scene is enough (the first enabled one is in force); without any the
/// renderer uses a default-constructed one.
///
/// Lit surfaces get the hemisphere ambient: ambientGroundColor for normals pointing
/// straight down, ambientSkyColor for normals pointing straight up, blended linearly in
/// between by (1 + normal.y) / 2. Fog blends every surface towards fogColor, linearly
/// from fogStart (none) to fogEnd (all) by distance from the camera. The sky is a gradient
/// behind everything: skyHorizonColor at the horizon to skyTopColor straight up, and
/// skyGroundColor below the horizon.
class SceneLighting final : public Component {
    LONGSHOT_COMPONENT(SceneLighting)
public:
    SceneLighting() = default;

    // --- Ambient ----------------------------------------------------------------------------
    /// Ambient light on surfaces facing up.
    Color ambientSkyColor{0.55f, 0.6f, 0.68f, 1.0f};
    /// Ambient light on surfaces facing down.
    Color ambientGroundColor{0.32f, 0.3f, 0.27f, 1.0f};

    // --- Fog --------------------------------------------------------------------------------
    /// Whether fog is drawn.
    bool fog = true;
    /// Colour far surfaces fade to.
    Color fogColor{0.72f, 0.78f, 0.84f, 1.0f};
    /// Distance from the camera where fog begins, world units.
    float fogStart = 60.0f;
    /// Distance where surfaces are all fog, world units (above fogStart).
    float fogEnd = 400.0f;

    // --- Sky --------------------------------------------------------------------------------
    /// Whether the sky gradient is drawn behind everything; off, cameras clear to their
    /// background colour.
    bool sky = true;
    /// Sky colour straight up.
    Color skyTopColor{0.28f, 0.48f, 0.78f, 1.0f};
    /// Sky colour at the horizon.
    Color skyHorizonColor{0.76f, 0.83f, 0.9f, 1.0f};
    /// Colour below the horizon.
    Color skyGroundColor{0.4f, 0.38f, 0.34f, 1.0f};

    /// ambientSkyColor, ambientGroundColor, fog, fogColor, fogStart, fogEnd, sky,
    /// skyTopColor, skyHorizonColor, skyGroundColor (all optional).
    static void DescribeFields(FieldSet<SceneLighting>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSceneMembership<SceneLighting> _membership;
};

}  // namespace engine
