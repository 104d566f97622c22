/*
 * Pins down how RenderTarget stores an image on the CPU: zeroed four-byte pixels, row after row,
 * with checked coordinates. The constructor validates the shape, PixelOffset turns a column and
 * row into a byte index, and GetPixel, SetPixel and Fill work on the same bytes that Pixels
 * exposes. Every test builds its own target, so no order between them matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/render/RenderTarget.h"

using engine::RenderTarget;
using Rgba8 = RenderTarget::Rgba8;

namespace {

TEST(RenderTarget, StartsTransparentBlackWithTheRequestedShape) {
    const RenderTarget target(1200, 900, 24, 16);
    EXPECT_EQ(target.Size(), engine::Vector2Int(1200, 900));
    EXPECT_EQ(target.DepthBits(), 24);
    EXPECT_EQ(target.AntiAliasing(), 16);
    ASSERT_EQ(target.Pixels().size(), 1200u * 900u * 4u);
    EXPECT_TRUE(std::all_of(target.Pixels().begin(), target.Pixels().end(), [](auto b) { return b == 0; }));
}

TEST(RenderTarget, PixelsAreRowsFromTheBottomLeft) {
    RenderTarget target(3, 2);
    EXPECT_EQ(target.PixelOffset(0, 0), 0u);
    EXPECT_EQ(target.PixelOffset(1, 0), 4u);
    // A row is 3 pixels of 4 bytes, so the offset is (y × 3 + x) × 4: 12 for (0, 1) and 20 for (2,
    // 1).
    EXPECT_EQ(target.PixelOffset(0, 1), 12u);
    EXPECT_EQ(target.PixelOffset(2, 1), 20u);

    target.SetPixel(2, 1, Rgba8{10, 20, 30, 40});
    EXPECT_EQ(target.GetPixel(2, 1), (Rgba8{10, 20, 30, 40}));
    EXPECT_EQ(target.Pixels()[20], 10);
    EXPECT_EQ(target.Pixels()[23], 40);
    EXPECT_EQ(target.GetPixel(1, 1), (Rgba8{0, 0, 0, 0}));
}

TEST(RenderTarget, PixelsOutsideThrow) {
    RenderTarget target(3, 2);
    // Each pair is one step past a single edge.
    const int outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
    for (const auto& xy : outside) {
        EXPECT_THROW(target.GetPixel(xy[0], xy[1]), std::out_of_range) << xy[0] << ", " << xy[1];
        EXPECT_THROW(target.SetPixel(xy[0], xy[1], Rgba8{}), std::out_of_range) << xy[0] << ", " << xy[1];
    }
}

TEST(RenderTarget, FillRoundsAndClampsTheColour) {
    RenderTarget target(2, 2);
    // 0.5 × 255 is 127.5, which rounds up to 128; -0.2 and 2.0 clamp to 0 and 255.
    target.Fill({1.0f, 0.5f, -0.2f, 2.0f});
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) EXPECT_EQ(target.GetPixel(x, y), (Rgba8{255, 128, 0, 255}));
    }
}

TEST(RenderTarget, RejectsShapesThatCannotBeDrawn) {
    struct Case {
        int width, height, depth, samples;
    };
    // Each row breaks one limit alone.
    const Case cases[] = {{0, 10, 24, 1}, {10, 0, 24, 1}, {-5, 10, 24, 1}, {10, 10, -1, 1}, {10, 10, 24, 0}};
    for (const auto& c : cases) {
        EXPECT_THROW(RenderTarget(c.width, c.height, c.depth, c.samples), std::invalid_argument)
            << c.width << " × " << c.height << ", depth " << c.depth << ", samples " << c.samples;
    }
}

}  // namespace
