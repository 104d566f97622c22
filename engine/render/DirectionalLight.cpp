/*
 * Keeps the light listed in the world's RenderScene while it is enabled. Its direction is worked
 * out from the transform at each call, so turning the object turns the light without any update
 * step.
 */
#include "engine/render/DirectionalLight.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

Vector3 DirectionalLight::Direction() const { return glm::normalize(GetTransform().Forward()); }

void DirectionalLight::OnEnable() { _membership.Join(GetWorld().GetModule<RenderScene>(), *this); }

void DirectionalLight::OnDisable() { _membership.Leave(); }

void DirectionalLight::DescribeFields(FieldSet<DirectionalLight>& f) {
    f.Optional("color", &DirectionalLight::_color)
        .Optional("intensity", &DirectionalLight::_intensity)
        .Optional("shadows", &DirectionalLight::_shadows)
        .Optional("shadowStrength", &DirectionalLight::_shadowStrength)
        .Optional("shadowDistance", &DirectionalLight::_shadowDistance);
}

}  // namespace engine
