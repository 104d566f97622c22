/*
 * Ties a sprite to a checked rectangle of a texture and converts that rectangle to texture
 * coordinates. Both constructors end in the same checks, so the coordinate methods can use the
 * texture without testing it.
 */
#include "engine/render/TextureSprite.h"

#include <stdexcept>
#include <utility>

namespace engine {

namespace {

void Required(const std::shared_ptr<const Texture>& texture, const std::string& name) {
    if (!texture) throw std::invalid_argument("sprite '" + name + "' needs a texture");
}

std::string RectText(Vector2Int origin, Vector2Int size) {
    return std::to_string(size.x) + " × " + std::to_string(size.y) + " at (" + std::to_string(origin.x) + ", " +
           std::to_string(origin.y) + ")";
}

}  // namespace

TextureSprite::TextureSprite(std::string name, std::shared_ptr<const Texture> texture)
    : TextureSprite(std::move(name), texture, Vector2Int(0, 0), texture ? texture->Size() : Vector2Int(0, 0)) {}

TextureSprite::TextureSprite(std::string name, std::shared_ptr<const Texture> texture, Vector2Int originPixels,
                             Vector2Int sizePixels)
    : Sprite(std::move(name), sizePixels), _texture(std::move(texture)), _origin(originPixels) {
    Required(_texture, Name());
    // The end corner is exclusive, so a rectangle may touch the texture's far edges.
    const Vector2Int end = originPixels + sizePixels;
    if (sizePixels.x < 1 || sizePixels.y < 1 || originPixels.x < 0 || originPixels.y < 0 ||
        end.x > _texture->Width() || end.y > _texture->Height()) {
        throw std::invalid_argument("sprite '" + Name() + "': the rectangle " + RectText(originPixels, sizePixels) +
                                    " is not inside its " + std::to_string(_texture->Width()) + " × " +
                                    std::to_string(_texture->Height()) + " texture");
    }
}

// Converting before dividing keeps the fraction: origin 64 in a 256 wide texture gives 0.25, not
// 0.
Vector2 TextureSprite::UvMin() const { return Vector2(_origin) / Vector2(_texture->Size()); }

Vector2 TextureSprite::UvMax() const { return Vector2(_origin + Size()) / Vector2(_texture->Size()); }

}  // namespace engine
