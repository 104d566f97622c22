#pragma once

#include <memory>
#include <string>

#include "engine/math/Vector.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace engine {

/// A sprite whose pixels are a rectangle of a texture: a whole PNG, or one picture of a
/// sheet that several sprites share. The renderer draws UI images with it.
class TextureSprite : public Sprite {
public:
    /// A sprite showing the whole of `texture`. Throws std::invalid_argument without a texture.
    TextureSprite(std::string name, std::shared_ptr<const Texture> texture);
    /// A sprite showing the `sizePixels` rectangle of `texture` whose bottom-left corner is
    /// at `originPixels` (texture pixels from its bottom left). Throws std::invalid_argument
    /// without a texture, or when the rectangle is empty or reaches outside the texture.
    TextureSprite(std::string name, std::shared_ptr<const Texture> texture, Vector2Int originPixels,
                  Vector2Int sizePixels);

    // --- Source -----------------------------------------------------------------------------
    /// The texture the pixels come from (never null).
    const std::shared_ptr<const Texture>& GetTexture() const { return _texture; }
    /// Bottom-left corner of the sprite's rectangle in the texture, pixels.
    Vector2Int Origin() const { return _origin; }
    /// Bottom-left corner of the rectangle as texture coordinates (0 to 1, bottom left 0, 0).
    Vector2 UvMin() const;
    /// Top-right corner of the rectangle as texture coordinates (0 to 1).
    Vector2 UvMax() const;

private:
    std::shared_ptr<const Texture> _texture;
    Vector2Int _origin;
};

}  // namespace engine
