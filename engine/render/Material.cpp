/*
 * Holds the shared fallback material and binds a material's four optional fields by name.
 */
#include "engine/render/Material.h"

namespace engine {

const std::shared_ptr<const Material>& Material::Default() {
    // Built on the first call, then shared by every caller.
    static const std::shared_ptr<const Material> material = std::make_shared<const Material>();
    return material;
}

void Material::DescribeFields(FieldSet<Material>& f) {
    f.Optional("color", &Material::_color).Optional("texture", &Material::_texture).Optional("unlit", &Material::_unlit)
        .Optional("metallic", &Material::_metallic);
}

}  // namespace engine
