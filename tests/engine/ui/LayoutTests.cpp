/*
 * Checks how canvas and rect settings become screen pixels. The canvas works out a scale factor
 * from the screen size, and each rect is placed inside its parent by anchors, pivot, size and
 * offset, the last two multiplied by that factor. Positions count from the lower left corner with
 * y upwards. The tests change the screen size and read rects again without stepping a frame, so
 * results have to follow the current size at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"

using engine::Canvas;
using engine::CanvasScaleMode;
using engine::PixelRect;
using engine::Screen;
using engine::SceneObject;
using engine::UiRect;
using engine::Vector2;
using uitest::UiFixture;

namespace {

// Compares corners to a thousandth of a pixel, because scaled edges are float products.
void ExpectRect(const PixelRect& actual, const PixelRect& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, ScaleFactorFollowsTheScaleRule) {
    struct Case {
        int width, height;
        CanvasScaleMode mode;
        Vector2 reference;
        float match;
        float constant;
        float expected;
    };
    // A match of 0 takes the width ratio and 1 the height ratio. Between them the two are blended
    // as powers: 1600 x 600 gives sqrt(2 * 1), and 400 x 1200 gives sqrt(0.5 * 2) = 1, where a
    // plain average would give 1.5 and 1.25. The constant factor counts only in the constant mode,
    // which in turn ignores the reference size.
    const Case cases[] = {
        {800, 600, CanvasScaleMode::ScaleWithScreenSize, {800, 600}, 0.0f, 1.0f, 1.0f},
        {1600, 1200, CanvasScaleMode::ScaleWithScreenSize, {800, 600}, 0.0f, 1.0f, 2.0f},
        {1600, 600, CanvasScaleMode::ScaleWithScreenSize, {800, 600}, 0.0f, 1.0f, 2.0f},    // width decides
        {1600, 600, CanvasScaleMode::ScaleWithScreenSize, {800, 600}, 1.0f, 1.0f, 1.0f},    // height decides
        {1600, 600, CanvasScaleMode::ScaleWithScreenSize, {800, 600}, 0.5f, 1.0f, std::sqrt(2.0f)},
        {400, 1200, CanvasScaleMode::ScaleWithScreenSize, {800, 600}, 0.5f, 1.0f, 1.0f},    // 0.5 and 2 meet at 1
        {720, 1280, CanvasScaleMode::ScaleWithScreenSize, {1080, 1920}, 1.0f, 1.0f, 2.0f / 3.0f},
        {1600, 1200, CanvasScaleMode::ConstantPixelSize, {800, 600}, 0.0f, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        Screen::SetSize(c.width, c.height);
        canvas->SetScaleMode(c.mode);
        canvas->SetReferenceResolution(c.reference);
        canvas->SetMatchWidthOrHeight(c.match);
        canvas->SetConstantScaleFactor(c.constant);
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f);
        // Layout units are pixels divided by the scale: 1600 / 2 = 800. The screen rect below
        // stays in pixels whatever the scale.
        EXPECT_NEAR(canvas->SizeInLayoutUnits().x, static_cast<float>(c.width) / c.expected, 1e-2f);
        ExpectRect(canvas->ScreenRect(), {{0, 0}, {static_cast<float>(c.width), static_cast<float>(c.height)}});
    }
}

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceTheRectAtTwoScreenSizes) {
    // The canvas matches width against 800 x 600: scale 1 on 800 x 600, scale 2 on a wider
    // 1600 x 900 screen, where anchors follow the screen and sizes and offsets double.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        PixelRect at800x600;
        PixelRect at1600x900;
    };
    // The size is added to the span between the anchors: "stretched with margins" is 800 - 20 =
    // 780 wide, centred from 10 to 790, and at scale 2 it is 1600 - 40 = 1560, from 20 to 1580.
    // The offset moves the pivot: in the last case (400, 300) + (20, -30) puts the top left corner
    // at (420, 270).
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0},
         {{350, 275}, {450, 325}}, {{700, 400}, {900, 500}}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20},
         {{10, 20}, {210, 120}}, {{20, 40}, {420, 240}}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0},
         {{10, 20}, {790, 580}}, {{20, 40}, {1580, 860}}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-5, -5},
         {{745, 545}, {795, 595}}, {{1490, 790}, {1590, 890}}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, 0},
         {{0, 520}, {800, 600}}, {{0, 740}, {1600, 900}}},
        {"pivot at its top left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {100, 100}, {20, -30},
         {{420, 170}, {520, 270}}, {{840, 190}, {1040, 390}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& object = canvasObject.CreateChild(c.name);
        auto& rect = object.AddComponent<UiRect>();
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetSizeDelta(c.sizeDelta);
        rect.SetAnchoredPosition(c.anchoredPosition);

        Screen::SetSize(800, 600);
        ExpectRect(rect.ScreenRect(), c.at800x600);
        Screen::SetSize(1600, 900);
        ExpectRect(rect.ScreenRect(), c.at1600x900);
    }
}

TEST_F(LayoutTest, ChildrenLayOutInsideTheirParentAndObjectsWithoutARectCoverTheirParent) {
    SceneObject& parent = Box(canvasObject, "Parent", {100, 100}, {400, 200});
    SceneObject& child = parent.CreateChild("Child");
    auto& childRect = child.AddComponent<UiRect>();
    // The right half of the parent at full height: x from 300 to 500 of the parent's 100 to 500.
    childRect.SetAnchors({0.5f, 0}, {1, 1});
    childRect.SetSizeDelta({0, 0});
    // Has no rect of its own, so its image takes the area of the child above it.
    SceneObject& bare = child.CreateChild("NoRect");
    auto& image = bare.AddComponent<engine::Image>();

    ExpectRect(childRect.ScreenRect(), {{300, 100}, {500, 300}});
    ExpectRect(image.ScreenRect(), {{300, 100}, {500, 300}});

    Screen::SetSize(1600, 1200);  // scale 2
    ExpectRect(parent.GetComponent<UiRect>()->ScreenRect(), {{200, 200}, {1000, 600}});
    ExpectRect(image.ScreenRect(), {{600, 200}, {1000, 600}});
    // The scale is found through the object without a rect as well.
    EXPECT_FLOAT_EQ(UiRect::ScaleOf(bare), 2.0f);
}

TEST_F(LayoutTest, RectOutsideAnyCanvasUsesTheScreenAtScaleOne) {
    // A size at which the fixture's canvas would scale by 2, so a factor of 1 shows that the loose
    // rect does not use it.
    Screen::SetSize(1600, 1200);
    SceneObject& loose = scene.CreateObject("Loose");
    auto& rect = loose.AddComponent<UiRect>();
    rect.SetAnchors({1, 0}, {1, 0});
    rect.SetPivot({1, 0});
    rect.SetSizeDelta({100, 10});
    // Anchor and pivot both sit at the lower right, so the rect grows 100 px to the left from x =
    // 1600.
    ExpectRect(rect.ScreenRect(), {{1500, 0}, {1600, 10}});
    EXPECT_FLOAT_EQ(UiRect::ScaleOf(loose), 1.0f);
}

TEST_F(LayoutTest, ContainsIncludesTheLowEdgesAndExcludesTheHighEdges) {
    SceneObject& box = Box(canvasObject, "Box", {10, 20}, {200, 100});
    const UiRect& rect = *box.GetComponent<UiRect>();
    struct Case {
        Vector2 point;
        bool inside;
    };
    // The box covers 10 to 210 and 20 to 120. Leaving out the high edges means that two boxes side
    // by side never both claim a point on their common edge.
    const Case cases[] = {
        {{10, 20}, true},     {{209.9f, 119.9f}, true}, {{110, 70}, true},
        {{210, 70}, false},   {{110, 120}, false},      {{9.9f, 70}, false}, {{110, 19.9f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rect.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
    // A rect pulled inside out by its layout contains nothing.
    box.GetComponent<UiRect>()->SetSizeDelta({-5, 50});
    // A negative width puts the right edge left of the left one, so no x can lie between them.
    EXPECT_FALSE(rect.Contains({8, 30}));
}

}  // namespace
