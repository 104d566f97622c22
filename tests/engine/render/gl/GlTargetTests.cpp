// Drawing into off-screen targets and reading them back: the size, the pixels, the
// antialiased form, what a capture leaves behind, and the PNG a capture turns into.

#include <memory>

#include "GlRenderTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderTargetPng.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/Texture.h"

namespace engine::test {
namespace {

// The sky is switched off for each test, so what the scene's objects leave uncovered shows the
// camera's background colour, which the tests compare byte for byte.
class GlTargetTest : public GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        // A skip in the base SetUp only returns from that call, so without this check the code
        // below would go on building a scene for a test that is not going to run.
        if (IsSkipped()) return;
        scene.CreateObject("Lighting").AddComponent<SceneLighting>().sky = false;
    }
};

// An odd, non-square 37 × 23 target would show swapped axes or padded rows, which a power-of-two
// square could hide.
TEST_F(GlTargetTest, TargetIsReadBackWholeAtItsOwnSize) {
    for (const int samples : {1, 4, 16}) {  // 16 is clamped to what the driver offers
        SCOPED_TRACE(samples);
        Camera& camera = AddCamera(37, 23);
        camera.SetTargetTexture(std::make_shared<RenderTarget>(37, 23, 24, samples));
        camera.SetBackgroundColor({0.2f, 0.4f, 0.6f, 1.0f});
        // The scene is woken in the first pass only; the cameras of later passes join a scene that
        // is already awake.
        if (!scene.IsAwake()) world.AwakeScene(scene);
        camera.Render();
        const RenderTarget& target = *camera.TargetTexture();
        // Four bytes a pixel with no row padding: 37 × 23 × 4 = 3404. The check is fatal because
        // the loop reads every pixel.
        ASSERT_EQ(target.Pixels().size(), std::size_t{37 * 23 * 4});
        int matching = 0;
        for (int y = 0; y < 23; ++y) {
            // The background in bytes: 0.2 × 255 = 51, 0.4 × 255 = 102, 0.6 × 255 = 153. Matches
            // are counted so that a bad read gives one failure, not up to 851.
            for (int x = 0; x < 37; ++x) matching += target.GetPixel(x, y) == RenderTarget::Rgba8{51, 102, 153, 255};
        }
        EXPECT_EQ(matching, 37 * 23) << "every pixel was read back";
        // Each pass adds its own camera, so the finished one is switched off before the next is
        // added.
        camera.Owner().SetActive(false);
    }
}

TEST_F(GlTargetTest, ReadBackKeepsTheBottomRowFirst) {
    // A red box that fills only the upper half of the view.
    Camera& camera = AddCamera(16, 16);
    SceneObject& box = scene.CreateObject("Box");
    // Centred at y = 3 and 6 high, the box reaches down to y = 0, the middle of the view.
    box.GetTransform().SetPosition({0.0f, 3.0f, 5.0f});
    box.GetTransform().SetLocalScale({20.0f, 6.0f, 1.0f});
    box.AddComponent<MeshRenderer>().SetMaterial(std::make_shared<Material>(Color{1.0f, 0.0f, 0.0f, 1.0f}, nullptr, true));
    world.AwakeScene(scene);
    camera.Render();
    const RenderTarget& target = *camera.TargetTexture();
    // Row 15 is the top of the picture and row 0 the bottom; a read-back that flipped the rows
    // would swap these two results.
    EXPECT_EQ(target.GetPixel(8, 15), (RenderTarget::Rgba8{255, 0, 0, 255})) << "top row";
    EXPECT_EQ(target.GetPixel(8, 0), (RenderTarget::Rgba8{0, 0, 0, 255})) << "bottom row";
}

TEST_F(GlTargetTest, CaptureLeavesTheScreenSizeAndTheCameraAsTheyWere) {
    Camera& camera = AddCamera(8, 8);
    // Without a target the camera draws to the screen, which is what CaptureScreen records.
    camera.SetTargetTexture(nullptr);
    camera.SetBackgroundColor({0.0f, 1.0f, 0.0f, 1.0f});
    world.AwakeScene(scene);
    // The size differs from the 160 × 120 screen on purpose, so a capture that left its own size
    // behind would show in Screen::Size().
    RenderTarget target(120, 90);
    renderer->CaptureScreen(target);
    EXPECT_EQ(target.GetPixel(119, 89), (RenderTarget::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(Screen::Size(), Vector2Int(160, 120));
    EXPECT_EQ(camera.TargetTexture(), nullptr);
    EXPECT_NEAR(camera.Aspect(), 160.0f / 120.0f, 1e-6f);
}

TEST_F(GlTargetTest, CaptureTurnsIntoAPngOfTheSameSizeAndPixels) {
    Camera& camera = AddCamera(30, 20);
    camera.SetBackgroundColor({1.0f, 0.5f, 0.0f, 1.0f});
    world.AwakeScene(scene);
    camera.Render();
    const std::vector<std::uint8_t> png = EncodePng(*camera.TargetTexture());
    // A PNG file starts with an eight-byte signature, so anything useful must be longer than that.
    ASSERT_GT(png.size(), 8u);
    const Texture decoded = Texture::DecodePng(png);
    EXPECT_EQ(decoded.Size(), Vector2Int(30, 20));
    // Half intensity is 127.5, which is stored as 128. Opposite corners are probed so that a
    // picture cut short would be noticed.
    EXPECT_EQ(decoded.GetPixel(0, 0), (Texture::Rgba8{255, 128, 0, 255}));
    EXPECT_EQ(decoded.GetPixel(29, 19), (Texture::Rgba8{255, 128, 0, 255}));
}

}  // namespace
}  // namespace engine::test
