#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/RenderScene.h"

namespace engine {

/// A light from far away, like the sun: parallel rays along its object's forward (+z)
/// axis, of one colour and strength everywhere, optionally casting shadows. The first
/// enabled one in the world lights the scene; surfaces facing it get
/// colour × intensity × cos(angle of incidence) on top of the ambient light (see
/// SceneLighting).
class DirectionalLight final : public Component {
    LONGSHOT_COMPONENT(DirectionalLight)
public:
    DirectionalLight() = default;

    // --- Light ------------------------------------------------------------------------------
    /// Colour of the light (linear, 0 to 1 per channel).
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    /// Multiplier on the colour (0 is off; above 1 brightens).
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }
    /// World direction the light travels in (the object's forward), unit length.
    Vector3 Direction() const;

    // --- Shadows ----------------------------------------------------------------------------
    /// Whether lit surfaces behind other geometry (seen from the light) are darkened.
    bool Shadows() const { return _shadows; }
    void SetShadows(bool on) { _shadows = on; }
    /// Share of this light a shadow takes away, 0 (no shadow) to 1 (ambient only).
    float ShadowStrength() const { return _shadowStrength; }
    void SetShadowStrength(float strength) { _shadowStrength = strength; }
    /// How far in front of the camera shadows reach, world units.
    float ShadowDistance() const { return _shadowDistance; }
    void SetShadowDistance(float distance) { _shadowDistance = distance; }

    /// color, intensity, shadows, shadowStrength, shadowDistance (all optional).
    static void DescribeFields(FieldSet<DirectionalLight>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Color _color{1.0f, 0.96f, 0.9f, 1.0f};
    float _intensity = 1.0f;
    bool _shadows = true;
    float _shadowStrength = 0.8f;
    float _shadowDistance = 80.0f;
    RenderSceneMembership<DirectionalLight> _membership;
};

}  // namespace engine
