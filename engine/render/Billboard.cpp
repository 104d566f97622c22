/*
 * Keeps the billboard listed in the world's RenderScene while it is enabled and takes it out on
 * disable; EffectGeometry finds it there and turns its fields into a quad.
 */
#include "engine/render/Billboard.h"

#include "engine/core/World.h"

namespace engine {

void Billboard::OnEnable() { _membership.Join(GetWorld().GetModule<RenderScene>(), *this); }

void Billboard::OnDisable() { _membership.Leave(); }

void Billboard::DescribeFields(FieldSet<Billboard>& f) {
    f.Optional("size", &Billboard::size)
        .Optional("color", &Billboard::color)
        .Optional("sprite", &Billboard::sprite)
        .Optional("soft", &Billboard::soft)
        .Optional("additive", &Billboard::additive)
        .Optional("rotation", &Billboard::rotation);
}

}  // namespace engine
