// The interface's triangles: how much of an image each fill covers, where a rotated
// widget's corners go, and runs of one texture drawn together.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureSprite.h"
#include "engine/render/UiGeometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

// Adds up half the absolute cross product of each vertex triple, so winding does not matter.
// Overlapping triangles count twice, which makes the sum too large and shows up as a wrong share.
double Area(const UiGeometry& geometry) {
    double area = 0.0;
    const auto& v = geometry.Vertices();
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        area += std::abs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) * 0.5;
    }
    return area;
}

class UiGeometryTest : public ::testing::Test {
protected:
    // Each call makes a new object, so settings from one case do not carry over to the next.
    Image& MakeImage() { return scene.CreateObject("Image").AddComponent<Image>(); }
    World world;
    // Members are initialised in declaration order, so world has to stay above scene.
    Scene& scene = world.CreateScene("Ui");
    UiGeometry geometry;
};

TEST_F(UiGeometryTest, FillCoversItsShareOfTheRectangle) {
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        double share;  // of the 40 × 40 square, worked out by hand
    };
    // In a square an angle's share of the area equals its share of the turn at every eighth, so
    // the radial rows keep to those: the first eighth is a triangle of 20 × 20 / 2 = 200, out of
    // 1600. At a sixteenth the area would be about 83, not 100.
    const Case cases[] = {
        {"horizontal 0.3", FillMethod::Horizontal, 0, true, 0.3f, 0.3},
        {"vertical 0.7 from the top", FillMethod::Vertical, 1, true, 0.7f, 0.7},
        {"radial eighth: bottom middle to a corner", FillMethod::Radial360, 0, true, 0.125f, 0.125},
        {"radial quarter", FillMethod::Radial360, 1, false, 0.25f, 0.25},
        {"radial five eighths", FillMethod::Radial360, 3, true, 0.625f, 0.625},
        {"radial full", FillMethod::Radial360, 2, true, 1.0f, 1.0},
        {"amount above 1 is all", FillMethod::Horizontal, 0, true, 3.0f, 1.0},
        {"amount 0 is nothing", FillMethod::Vertical, 0, true, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        Image& image = MakeImage();
        image.SetImageType(ImageType::Filled);
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillClockwise(c.clockwise);
        image.SetFillAmount(c.amount);
        // The geometry is reused by all the cases; without clearing it, Area would add the earlier
        // fills to this one.
        geometry.Clear();
        geometry.AddImage(image, PixelRect{{10.0f, 10.0f}, {50.0f, 50.0f}}, 1.0f);
        EXPECT_NEAR(Area(geometry), c.share * 1600.0, 1e-2) << c.name;
        for (const UiGeometry::Vertex& v : geometry.Vertices()) {
            // The area alone would accept a shape of the right size in the wrong place. The 1e-3
            // of slack is for float rounding.
            EXPECT_TRUE(v.x >= 10.0f - 1e-3f && v.x <= 50.0f + 1e-3f && v.y >= 10.0f - 1e-3f && v.y <= 50.0f + 1e-3f)
                << c.name << ": a corner outside the rectangle";
        }
    }
}

TEST_F(UiGeometryTest, RadialFillOfAWideRectangleStaysInsideIt) {
    Image& image = MakeImage();
    image.SetImageType(ImageType::Filled);
    image.SetFillMethod(FillMethod::Radial360);
    // Origin and direction are not set here, so the test also rests on Image's defaults for both.
    image.SetFillAmount(0.5f);  // from the bottom, clockwise: the left half
    geometry.AddImage(image, PixelRect{{0.0f, 0.0f}, {100.0f, 20.0f}}, 1.0f);
    EXPECT_NEAR(Area(geometry), 1000.0, 1e-2);
    // The right half has the same area of 1000, so only this bound tells which side was filled.
    for (const UiGeometry::Vertex& v : geometry.Vertices()) EXPECT_LE(v.x, 50.0f + 1e-3f);
}

TEST_F(UiGeometryTest, RotatedWidgetTurnsAboutItsPivotCounterClockwise) {
    Image& image = MakeImage();
    UiRect& rect = image.Owner().AddComponent<UiRect>();
    rect.SetPivot({0.5f, 0.0f});  // bottom middle, like an arrow's tail
    image.GetTransform().SetEulerAngles({0.0f, 0.0f, 90.0f});
    geometry.AddImage(image, PixelRect{{0.0f, 0.0f}, {10.0f, 40.0f}}, 1.0f);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UiGeometry::Vertex& v : geometry.Vertices()) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // An upright 10 × 40 bar turned a quarter left about (5, 0) lies to the left of it.
    EXPECT_NEAR(minX, 5.0f - 40.0f, 1e-3f);
    // A quarter turn about (5, 0) sends (x, y) to (5 - y, x - 5): corner (10, 40) lands on (-35,
    // 5) and (0, 0) on (5, -5).
    EXPECT_NEAR(maxX, 5.0f, 1e-3f);
    EXPECT_NEAR(minY, -5.0f, 1e-3f);
    EXPECT_NEAR(maxY, 5.0f, 1e-3f);
}

TEST_F(UiGeometryTest, ImagesOfOneTextureShareADrawAndAlphaIncludesTheGroups) {
    auto sheet = std::make_shared<Texture>(4, 4);
    auto other = std::make_shared<Texture>(4, 4);
    auto a = std::make_shared<TextureSprite>("a", sheet, Vector2Int(0, 0), Vector2Int(2, 2));
    auto b = std::make_shared<TextureSprite>("b", sheet, Vector2Int(2, 2), Vector2Int(2, 2));
    auto c = std::make_shared<TextureSprite>("c", other);
    // The last sprite goes back to the first sheet after another texture. It needs a draw of its
    // own, because joining it to the first would change what is painted over what.
    const std::shared_ptr<const Sprite> sprites[] = {a, b, c, a};
    for (const auto& sprite : sprites) {
        Image& image = MakeImage();
        image.SetSprite(sprite);
        image.SetColor({1.0f, 1.0f, 1.0f, 0.8f});
        geometry.AddImage(image, PixelRect{{0.0f, 0.0f}, {8.0f, 8.0f}}, 0.5f);
    }
    ASSERT_EQ(geometry.Draws().size(), 3u);
    EXPECT_EQ(geometry.Draws()[0].count, 12) << "a and b from one sheet: one draw";
    EXPECT_EQ(geometry.Draws()[1].count, 6);
    EXPECT_EQ(geometry.Draws()[2].count, 6);
    // The image's own 0.8 times the 0.5 passed to AddImage.
    EXPECT_FLOAT_EQ(geometry.Vertices().front().a, 0.4f);
    // b's corners sample the sheet's top-right quarter.
    const UiGeometry::Vertex& bFirst = geometry.Vertices()[6];
    // Six vertices make one image, so index 6 starts b, whose origin of 2 texels in a sheet of 4
    // gives 0.5.
    EXPECT_FLOAT_EQ(bFirst.u, 0.5f);
    EXPECT_FLOAT_EQ(bFirst.v, 0.5f);
}

}  // namespace
}  // namespace engine
