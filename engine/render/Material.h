#pragma once

#include <memory>
#include <utility>

#include "engine/core/Fields.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {

/// How a surface looks: a colour, optionally multiplied by a texture, lit by the scene's
/// light or drawn flat. Renderers share one material between every mesh that uses it
/// (hold it as std::shared_ptr<Material>), so changing it changes them all; give an object
/// its own copy to change it alone.
///
/// As a content asset, a material file holds the editor fields `color`, `texture` (the
/// path of a PNG under content/), `unlit` and `metallic`, each optional.
class Material {
public:
    /// White, untextured and lit.
    Material() = default;
    /// A material of `color`, optionally textured and unlit.
    explicit Material(const Color& color, std::shared_ptr<const Texture> texture = nullptr, bool unlit = false)
        : _color(color), _texture(std::move(texture)), _unlit(unlit) {}

    /// The material renderers draw with when they have none: white, untextured, lit.
    static const std::shared_ptr<const Material>& Default();

    // --- Surface ----------------------------------------------------------------------------
    /// The surface colour (multiplied with the texture when there is one; alpha is opacity).
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    /// The texture, or nullptr for a plain colour. Meshes map it with their uvs.
    const std::shared_ptr<const Texture>& GetTexture() const { return _texture; }
    void SetTexture(std::shared_ptr<const Texture> texture) { _texture = std::move(texture); }
    /// True to draw the colour as it is, ignoring light (muzzle flashes, markers, sky).
    bool Unlit() const { return _unlit; }
    void SetUnlit(bool unlit) { _unlit = unlit; }
    /// True for bare metal (steel, tin, rail): what strikes it throws sparks and rings, where
    /// other surfaces throw dust. Drawing does not read it.
    bool Metallic() const { return _metallic; }
    void SetMetallic(bool metallic) { _metallic = metallic; }

    // --- Editor fields ----------------------------------------------------------------------
    /// color, texture, unlit, metallic (all optional).
    static void DescribeFields(FieldSet<Material>& f);

private:
    Color _color = Color::White();
    std::shared_ptr<const Texture> _texture;
    bool _unlit = false;
    bool _metallic = false;
};

}  // namespace engine
