// The interface as the player sees it, drawn through a screen capture: images at their
// rectangles with their fill, sprites from a region of a sheet, canvas-group alpha, text
// inside its rectangle, the layout following the screen's shape, and the scope overlay.

#include <memory>

#include "GlRenderTestSupport.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ScopeOverlay.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureSprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace engine::test {
namespace {

constexpr RenderTarget::Rgba8 Black{0, 0, 0, 255};
constexpr RenderTarget::Rgba8 Red{255, 0, 0, 255};

// Gives each test a root canvas on which one layout unit is one screen pixel, so widget
// coordinates can be compared directly with pixels of the capture. Tests about scaling change the
// canvas mode themselves.
class GlUiTest : public GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        // The base SetUp may have skipped the test, and returning from it does not end this
        // function.
        if (IsSkipped()) return;
        canvas = &root.AddComponent<Canvas>();
        canvas->SetScaleMode(CanvasScaleMode::ConstantPixelSize);
        canvas->SetConstantScaleFactor(1.0f);
    }
    // A widget object under `parent` whose rectangle has its bottom-left corner at `corner`
    // and the given size, in layout units from the parent's bottom left.
    SceneObject& Widget(const char* name, Vector2 corner, Vector2 size, SceneObject* parent = nullptr) {
        SceneObject& object = (parent != nullptr ? *parent : root).CreateChild(name);
        UiRect& rect = object.AddComponent<UiRect>();
        // With both anchors and the pivot at the bottom left, the anchored position is the
        // rectangle's lower corner and the size delta is its full size. Other anchors would make
        // both depend on the parent's size.
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.SetPivot({0.0f, 0.0f});
        rect.SetAnchoredPosition(corner);
        rect.SetSizeDelta(size);
        return object;
    }
    Image& RedImage(Vector2 corner, Vector2 size) {
        Image& image = Widget("Image", corner, size).AddComponent<Image>();
        image.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
        return image;
    }
    // Wakes the scene on the first call, steps one frame so that changes made since the last
    // capture pass through a world update, then draws the screen into a new target of the given
    // size. The result is owned by the fixture and replaced by the next call, so a reference from
    // an earlier capture must not be used after it.
    const RenderTarget& Capture(int width = 100, int height = 60) {
        if (!scene.IsAwake()) world.AwakeScene(scene);
        world.Step(1.0f / 60.0f);
        _target = std::make_unique<RenderTarget>(width, height);
        renderer->CaptureScreen(*_target);
        return *_target;
    }
    // Pixels of `target` inside [x0, x1) × [y0, y1) that are not black.
    static int LitPixels(const RenderTarget& target, int x0, int y0, int x1, int y1) {
        // A pixel counts when at least one channel is above 40 of 255, so the faint outer edge of
        // a blended shape is left out of the count.
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto p = target.GetPixel(x, y);
                lit += (p[0] > 40 || p[1] > 40 || p[2] > 40) ? 1 : 0;
            }
        }
        return lit;
    }

    // The member initialiser runs while the fixture is constructed, after the base that holds the
    // scene and before SetUp, so the object is there when SetUp adds the canvas.
    SceneObject& root = scene.CreateObject("Canvas");
    // Set in SetUp, and null until then.
    Canvas* canvas = nullptr;

private:
    std::unique_ptr<RenderTarget> _target;
};

TEST_F(GlUiTest, ImageCoversItsRectangleAndNothingElse) {
    RedImage({10.0f, 20.0f}, {30.0f, 16.0f});
    const RenderTarget& target = Capture();
    // The image spans columns 10 to 39 and rows 20 to 35. The first two probes are its extreme
    // corners, the next four lie one pixel beyond each side.
    EXPECT_EQ(target.GetPixel(10, 20), Red);
    EXPECT_EQ(target.GetPixel(39, 35), Red);
    EXPECT_EQ(target.GetPixel(9, 25), Black);
    EXPECT_EQ(target.GetPixel(40, 25), Black);
    EXPECT_EQ(target.GetPixel(20, 19), Black);
    EXPECT_EQ(target.GetPixel(20, 36), Black);
    // The total catches what the probes miss, such as a hole in the middle or a stray pixel
    // elsewhere: 30 × 16 = 480.
    EXPECT_EQ(LitPixels(target, 0, 0, 100, 60), 30 * 16);
}

// One way of filling the image, with a point that must be lit, a point that must stay dark and the
// expected lit area.
struct FillCase {
    const char* name;
    FillMethod method;
    // The meaning depends on the method. In the cases below, 0 is left and 1 is right for
    // Horizontal, 0 is bottom and 1 is top for Vertical, and a radial fill starts at the bottom
    // for 0 and at the top for 2.
    int origin;
    bool clockwise;
    float amount;
    // Probe points in the 40 × 40 image at (20, 10), as fractions of its size, and whether
    // each shows the image.
    Vector2 shown;
    // Unlike the shown point, this one is probed in every case, so it always needs a real
    // position.
    Vector2 hidden;
    int litPixels;  // of the 1600
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class GlFillTest : public GlUiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(GlFillTest, FilledImageShowsOnlyItsFilledPart) {
    const FillCase& c = GetParam();
    Image& image = RedImage({20.0f, 10.0f}, {40.0f, 40.0f});
    image.SetImageType(ImageType::Filled);
    image.SetFillMethod(c.method);
    image.SetFillOrigin(c.origin);
    image.SetFillClockwise(c.clockwise);
    image.SetFillAmount(c.amount);
    const RenderTarget& target = Capture();
    // Turns a fraction of the image into a screen pixel: (0.25, 0.5) becomes (20 + 10, 10 + 20) =
    // (30, 30).
    const auto at = [](Vector2 f) { return Vector2Int(20 + int(f.x * 40.0f), 10 + int(f.y * 40.0f)); };
    // The empty fill lights nothing and leaves its shown point at the default, so there is no lit
    // pixel to look for.
    if (c.litPixels > 0) {
        EXPECT_EQ(target.GetPixel(at(c.shown).x, at(c.shown).y), Red) << c.name;
    }
    EXPECT_EQ(target.GetPixel(at(c.hidden).x, at(c.hidden).y), Black) << c.name;
    // The edges of a sweep blend over a pixel; counts allow a line of them.
    EXPECT_NEAR(LitPixels(target, 20, 10, 60, 50), c.litPixels, 42) << c.name;
    // The lit pixels of the whole screen must equal those within the image's square, so nothing
    // was drawn outside it.
    EXPECT_EQ(LitPixels(target, 0, 0, 100, 60), LitPixels(target, 20, 10, 60, 50)) << c.name << ": drawn outside";
}

// The expected area is the fill amount times 40 × 40: a quarter gives 400 pixels, three quarters
// 1200. Each direction is paired with its opposite, with the probe points mirrored, so ignoring
// the origin or the turning direction fails at least one case. The names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fill, GlFillTest,
    ::testing::Values(FillCase{"HalfFromTheLeft", FillMethod::Horizontal, 0, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}, 800},
                      FillCase{"QuarterFromTheRight", FillMethod::Horizontal, 1, true, 0.25f, {0.9f, 0.5f}, {0.6f, 0.5f}, 400},
                      FillCase{"HalfFromTheBottom", FillMethod::Vertical, 0, true, 0.5f, {0.5f, 0.25f}, {0.5f, 0.75f}, 800},
                      FillCase{"HalfFromTheTop", FillMethod::Vertical, 1, true, 0.5f, {0.5f, 0.75f}, {0.5f, 0.25f}, 800},
                      // From the bottom, clockwise: a quarter is the bottom-left quadrant.
                      FillCase{"RadialQuarterClockwise", FillMethod::Radial360, 0, true, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}, 400},
                      FillCase{"RadialQuarterCounterClockwise", FillMethod::Radial360, 0, false, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}, 400},
                      // Three quarters from the top, clockwise: everything but the top-left quadrant.
                      FillCase{"RadialThreeQuartersFromTheTop", FillMethod::Radial360, 2, true, 0.75f, {0.25f, 0.25f}, {0.25f, 0.75f}, 1200},
                      FillCase{"Empty", FillMethod::Horizontal, 0, true, 0.0f, {}, {0.5f, 0.5f}, 0}),
    [](const ::testing::TestParamInfo<FillCase>& row) { return std::string(row.param.name); });

TEST_F(GlUiTest, SpriteShowsItsRegionOfTheSheetTintedByTheColour) {
    // A sheet of two pictures: green on the left half, blue on the right.
    auto sheet = std::make_shared<Texture>(8, 4);
    for (int y = 0; y < 4; ++y) {
        // Columns 0 to 3 are green and 4 to 7 blue, so sampling the wrong region shows up as a
        // green channel.
        for (int x = 0; x < 8; ++x) sheet->SetPixel(x, y, x < 4 ? Texture::Rgba8{0, 255, 0, 255} : Texture::Rgba8{0, 0, 255, 255});
    }
    Image& image = Widget("Icon", {10.0f, 10.0f}, {20.0f, 20.0f}).AddComponent<Image>();
    // The region starts at texel (4, 0) and is 4 × 4, the blue half. On a 20 × 20 widget each
    // texel covers five pixels.
    image.SetSprite(std::make_shared<TextureSprite>("blue", sheet, Vector2Int(4, 0), Vector2Int(4, 4)));
    // The tint multiplies the texel channel by channel: blue (0, 0, 1) times (1, 1, 0.5) leaves
    // (0, 0, 0.5).
    image.SetColor({1.0f, 1.0f, 0.5f, 1.0f});
    const RenderTarget& target = Capture();
    // Probes away from the region's edges, where filtering reaches the neighbouring picture.
    for (const Vector2Int p : {Vector2Int(15, 15), Vector2Int(20, 20), Vector2Int(25, 25)}) {
        EXPECT_PIXEL_NEAR(target.GetPixel(p.x, p.y), Rgb8(0.0f, 0.0f, 0.5f), 2) << p.x << ", " << p.y;
    }
}

TEST_F(GlUiTest, CanvasGroupAlphaFadesEverythingBelowIt) {
    // The group starts at the canvas corner, so its child's corner (10, 10) is also its place on
    // the screen.
    SceneObject& group = Widget("Group", {0.0f, 0.0f}, {100.0f, 60.0f});
    group.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Image& image = Widget("Image", {10.0f, 10.0f}, {20.0f, 20.0f}, &group).AddComponent<Image>();
    // The image's own alpha and the group's multiply, 0.5 × 0.5 = 0.25. Using just one of them
    // would give a grey of one half.
    image.SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    // A quarter of white over black.
    EXPECT_PIXEL_NEAR(Capture().GetPixel(20, 20), Rgb8(0.25f, 0.25f, 0.25f), 2);
}

// Draws the same text at three alignments and judges each by the average position of its lit
// pixels, so the test does not depend on the exact shape of the glyphs.
TEST_F(GlUiTest, TextLabelDrawsInsideItsRectangleAtItsAlignment) {
    struct Case {
        TextAlignment alignment;
        int column;  // -1 left, 0 centre, 1 right
        int row;     // -1 bottom, 0 middle, 1 top
    };
    for (const Case c : {Case{TextAlignment::UpperLeft, -1, 1}, Case{TextAlignment::MiddleCenter, 0, 0},
                         Case{TextAlignment::LowerRight, 1, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        // The label covers columns 20 to 179 and rows 10 to 89 of the 200 × 100 capture, which
        // leaves a margin where overflowing glyphs would be seen.
        SceneObject& label = Widget("Label", {20.0f, 10.0f}, {160.0f, 80.0f});
        Text& text = label.AddComponent<Text>();
        text.SetText("2 / 5");
        text.SetFontSize(24);
        text.SetColor(Color::White());
        text.SetAlignment(c.alignment);
        const RenderTarget& target = Capture(200, 100);
        const int inside = LitPixels(target, 20, 10, 180, 90);
        EXPECT_GT(inside, 60) << "the glyphs are drawn";
        EXPECT_EQ(LitPixels(target, 0, 0, 200, 100), inside) << "nothing outside the label's rectangle";
        // Where the ink lies: its middle, against the rectangle's middle (100, 50).
        double sx = 0.0;
        double sy = 0.0;
        for (int y = 10; y < 90; ++y) {
            for (int x = 20; x < 180; ++x) {
                // The text is white, so the red channel alone tells ink from background, at the
                // same threshold of 40 that LitPixels uses.
                if (target.GetPixel(x, y)[0] > 40) {
                    sx += x;
                    sy += y;
                }
            }
        }
        // The sums divided by the number of lit pixels give the centre of the ink, here as an
        // offset from the label's middle.
        const double mx = sx / inside - 100.0;
        const double my = sy / inside - 50.0;
        if (c.column == 0) {
            EXPECT_NEAR(mx, 0.0, 4.0);
        } else {
            // Multiplying by the expected side folds both directions into one check: ink 60 pixels
            // to the left gives -60 × -1 = 60, which passes, while ink on the wrong side gives a
            // negative number.
            EXPECT_GT(mx * c.column, 40.0);
        }
        if (c.row == 0) {
            EXPECT_NEAR(my, 0.0, 4.0);
        } else {
            EXPECT_GT(my * c.row, 15.0);
        }
        // The label goes before the next pass, whose capture would otherwise count the ink of
        // both.
        world.Destroy(label);
    }
}

TEST_F(GlUiTest, TextIsLaidOutAtTheCanvasScaleSoItGrowsWithTheScreen) {
    canvas->SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({100.0f, 50.0f});
    // A match of 1 scales by height alone: 50 / 50 = 1 for the first capture and 100 / 50 = 2 for
    // the second.
    canvas->SetMatchWidthOrHeight(1.0f);
    SceneObject& label = Widget("Label", {0.0f, 0.0f}, {100.0f, 50.0f});
    Text& text = label.AddComponent<Text>();
    text.SetText("88");
    text.SetFontSize(20);
    text.SetColor(Color::White());
    text.SetAlignment(TextAlignment::MiddleCenter);
    // The count is taken at once, because the next capture replaces the target it was read from.
    const int small = LitPixels(Capture(100, 50), 0, 0, 100, 50);
    const int large = LitPixels(Capture(200, 100), 0, 0, 200, 100);
    // Twice the size each way: about four times the ink.
    EXPECT_NEAR(static_cast<double>(large) / small, 4.0, 0.8);
}

TEST_F(GlUiTest, AnchoredLayoutFitsBothAWideAndAPhoneScreen) {
    canvas->SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({160.0f, 90.0f});
    // Scaling by height keeps the factor at 90 / 90 = 1 on both screens, so the wider one moves
    // the bar but does not enlarge it.
    canvas->SetMatchWidthOrHeight(1.0f);
    // A bar across the top right corner, anchored there.
    SceneObject& bar = root.CreateChild("Bar");
    UiRect& rect = bar.AddComponent<UiRect>();
    // Anchors and pivot all sit at the top right, so the bar's own corner stays on the screen's
    // corner whatever the width.
    rect.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetPivot({1.0f, 1.0f});
    rect.SetSizeDelta({20.0f, 10.0f});
    bar.AddComponent<Image>().SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    for (const Vector2Int size : {Vector2Int(160, 90), Vector2Int(195, 90)}) {
        const RenderTarget& target = Capture(size.x, size.y);
        EXPECT_EQ(target.GetPixel(size.x - 1, size.y - 1), Red) << size.x;
        // The bar's far corner: 20 wide and 10 high, its first column is width - 20 and its first
        // row height - 10. The next probe is one column further left.
        EXPECT_EQ(target.GetPixel(size.x - 20, size.y - 10), Red) << size.x;
        EXPECT_EQ(target.GetPixel(size.x - 21, size.y - 5), Black) << size.x;
        // 20 × 10 = 200 lit pixels on either screen, so the bar is neither stretched nor cut.
        EXPECT_EQ(LitPixels(target, 0, 0, size.x, size.y), 200) << size.x;
    }
}

TEST_F(GlUiTest, ScopeOverlayCoversTheEdgesAndDrawsTheReticleOverTheView) {
    SceneLighting& lighting = scene.CreateObject("Lighting").AddComponent<SceneLighting>();
    // This fixture adds no lighting of its own, so the sky is switched off here to let the white
    // background through.
    lighting.sky = false;
    Camera& camera = AddCamera(8, 8);
    camera.SetTargetTexture(nullptr);  // draws to the screen
    camera.SetBackgroundColor({1.0f, 1.0f, 1.0f, 1.0f});
    SceneObject& object = scene.CreateObject("Scope");
    ScopeOverlay& scope = object.AddComponent<ScopeOverlay>();
    scope.radius = 0.4f;
    scope.reticleThickness = 0.02f;  // 2 pixels thin lines at 100 pixels high
    scope.reticleColor = {1.0f, 0.0f, 0.0f, 1.0f};
    const RenderTarget& target = Capture(160, 100);
    EXPECT_EQ(target.GetPixel(0, 0), Black);
    EXPECT_EQ(target.GetPixel(159, 99), Black);
    // Twenty pixels off the centre both ways is clear of both reticle lines, so the plain view
    // must show here.
    EXPECT_EQ(target.GetPixel(80 + 20, 50 + 20), (RenderTarget::Rgba8{255, 255, 255, 255})) << "the view inside the circle";
    // Ten pixels along each line from the centre (80, 50), away from the crossing, so each probe
    // proves its own line.
    EXPECT_EQ(target.GetPixel(80 + 10, 50), Red) << "the horizontal line";
    EXPECT_EQ(target.GetPixel(80, 50 - 10), Red) << "the vertical line";

    scope.Hide();
    // This capture replaces the target that the checks above read, so they all have to come before
    // it. The same corner and line point must now show the plain view.
    const RenderTarget& without = Capture(160, 100);
    EXPECT_EQ(without.GetPixel(0, 0), (RenderTarget::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(without.GetPixel(80 + 10, 50), (RenderTarget::Rgba8{255, 255, 255, 255}));
}

}  // namespace
}  // namespace engine::test
