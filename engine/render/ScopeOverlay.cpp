/*
 * Lists the overlay with the world's RenderScene while it is enabled and names its data fields;
 * the drawing is left to whoever walks that list.
 */
#include "engine/render/ScopeOverlay.h"

#include "engine/core/World.h"

namespace engine {

void ScopeOverlay::OnEnable() { _membership.Join(GetWorld().GetModule<RenderScene>(), *this); }

// Leave also clears the stored pointers, so the membership's destructor finds nothing left to
// remove.
void ScopeOverlay::OnDisable() { _membership.Leave(); }

void ScopeOverlay::DescribeFields(FieldSet<ScopeOverlay>& f) {
    f.Optional("opacity", &ScopeOverlay::opacity)
        .Optional("radius", &ScopeOverlay::radius)
        .Optional("softness", &ScopeOverlay::softness)
        .Optional("color", &ScopeOverlay::color)
        .Optional("reticleColor", &ScopeOverlay::reticleColor)
        .Optional("reticleThickness", &ScopeOverlay::reticleThickness)
        .Optional("postStart", &ScopeOverlay::postStart);
}

}  // namespace engine
