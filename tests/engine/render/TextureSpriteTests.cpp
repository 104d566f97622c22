/*
 * Checks how a named sprite maps a pixel rectangle of a shared texture to 0-to-1 texture
 * coordinates. Without a rectangle the sprite spans the whole texture. A rectangle that leaves the
 * texture or is empty, or a null texture, makes the constructor throw, so a bad sprite never comes
 * into being.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/render/TextureSprite.h"

using engine::Texture;
using engine::TextureSprite;
using engine::Vector2;
using engine::Vector2Int;

namespace {

TEST(TextureSprite, WholeTextureCoversAllOfIt) {
    const auto texture = std::make_shared<const Texture>(64, 32);
    const TextureSprite sprite("ui/crosshair.png", texture);
    const engine::Sprite& asSprite = sprite;
    EXPECT_EQ(asSprite.Name(), "ui/crosshair.png");
    EXPECT_EQ(asSprite.Size(), Vector2Int(64, 32));
    EXPECT_EQ(sprite.GetTexture(), texture);
    EXPECT_EQ(sprite.UvMin(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(sprite.UvMax(), Vector2(1.0f, 1.0f));
}

TEST(TextureSprite, RectangleOfASheetMapsToItsTextureCoordinates) {
    const auto sheet = std::make_shared<const Texture>(100, 50);
    const TextureSprite icon("icons/heart", sheet, {20, 10}, {30, 40});
    EXPECT_EQ(icon.Size(), Vector2Int(30, 40));
    EXPECT_EQ(icon.Origin(), Vector2Int(20, 10));
    // Origin over sheet size gives 20 / 100 and 10 / 50; the far corner gives (20 + 30) / 100 =
    // 0.5 and (10 + 40) / 50 = 1.
    EXPECT_FLOAT_EQ(icon.UvMin().x, 0.2f);
    EXPECT_FLOAT_EQ(icon.UvMin().y, 0.2f);
    EXPECT_FLOAT_EQ(icon.UvMax().x, 0.5f);
    EXPECT_FLOAT_EQ(icon.UvMax().y, 1.0f);
}

TEST(TextureSprite, RejectsRectanglesOutsideTheTextureAndMissingTextures) {
    const auto sheet = std::make_shared<const Texture>(100, 50);
    struct Case {
        Vector2Int origin, size;
    };
    // 91 + 10 and 41 + 10 pass the far edges by a single pixel; the last two rows have no area.
    const Case cases[] = {{{-1, 0}, {10, 10}}, {{0, -1}, {10, 10}}, {{91, 0}, {10, 10}}, {{0, 41}, {10, 10}},
                          {{0, 0}, {0, 10}},   {{0, 0}, {10, 0}}};
    for (const Case& c : cases) {
        EXPECT_THROW(TextureSprite("s", sheet, c.origin, c.size), std::invalid_argument)
            << c.origin.x << ", " << c.origin.y << " size " << c.size.x << " × " << c.size.y;
    }
    EXPECT_NO_THROW(TextureSprite("s", sheet, {90, 40}, {10, 10})) << "a rectangle may touch the far edges";
    try {
        TextureSprite("missing-sheet", nullptr);
        ADD_FAILURE() << "made a sprite without a texture";
    } catch (const std::invalid_argument& error) {
        // The message has to name the sprite, which a plain EXPECT_THROW could not check.
        EXPECT_NE(std::string(error.what()).find("missing-sheet"), std::string::npos) << error.what();
    }
}

}  // namespace
