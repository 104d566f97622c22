/*
 * Puts the lighting settings on the world's RenderScene list while they are enabled, and names the
 * fields that can be set from data.
 */
#include "engine/render/SceneLighting.h"

#include "engine/core/World.h"

namespace engine {

// Joining appends to the list, so settings enabled second take effect only once the first have
// left; enabling again also goes to the back.
void SceneLighting::OnEnable() { _membership.Join(GetWorld().GetModule<RenderScene>(), *this); }

void SceneLighting::OnDisable() { _membership.Leave(); }

void SceneLighting::DescribeFields(FieldSet<SceneLighting>& f) {
    f.Optional("ambientSkyColor", &SceneLighting::ambientSkyColor)
        .Optional("ambientGroundColor", &SceneLighting::ambientGroundColor)
        .Optional("fog", &SceneLighting::fog)
        .Optional("fogColor", &SceneLighting::fogColor)
        .Optional("fogStart", &SceneLighting::fogStart)
        .Optional("fogEnd", &SceneLighting::fogEnd)
        .Optional("sky", &SceneLighting::sky)
        .Optional("skyTopColor", &SceneLighting::skyTopColor)
        .Optional("skyHorizonColor", &SceneLighting::skyHorizonColor)
        .Optional("skyGroundColor", &SceneLighting::skyGroundColor);
}

}  // namespace engine
