#pragma once

// A hidden GL context for the length of a test binary's run, a world with the OpenGL
// renderer installed, and the helpers that read pixels as a person would check them.
// Every test skips, saying why, on a machine where no GL context can be made.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "support/GlDriverPin.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"

namespace engine::test {

/// An expected 8-bit colour, from linear 0-to-1 values.
inline RenderTarget::Rgba8 Rgb8(float r, float g, float b) {
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(r), byte(g), byte(b), 255};
}

/// Checks red, green and blue of a pixel within `tolerance` steps of 255.
inline ::testing::AssertionResult PixelNear(const char* actualText, const char* expectedText, const char*,
                                            const RenderTarget::Rgba8& actual, const RenderTarget::Rgba8& expected,
                                            int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(actual[static_cast<std::size_t>(c)]) - int(expected[static_cast<std::size_t>(c)])) > tolerance) {
            return ::testing::AssertionFailure()
                   << actualText << " = (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
                   << "), expected " << expectedText << " = (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ") within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

#define EXPECT_PIXEL_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::engine::test::PixelNear, actual, expected, tolerance)

/// The path of the shipped font.
inline std::string FontPath() { return std::string(LONGSHOT_TEST_SOURCE_DIR) + "/../content/fonts/DejaVuSans.ttf"; }

/// One hidden GL context per test binary, made on first use.
class SharedGlContext {
public:
    static GlContext* Get(std::string& why) {
        static std::string reason;
        static std::unique_ptr<GlContext> context = [] {
            GlContextOptions options;
            options.title = "render tests";
            options.width = 64;
            options.height = 64;
            options.hidden = true;
            return GlContext::TryCreate(options, &reason);
        }();
        why = reason;
        if (context) {
            context->MakeCurrent();
            testsupport::PinGlDrivers();
        }
        return context.get();
    }
};

/// A world with the GL renderer installed and a screen of the given size.
class GlRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (SharedGlContext::Get(why) == nullptr) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
        _previousScreen = Screen::Size();
        Screen::SetSize(160, 120);
        GlRendererOptions options;
        options.fontPath = FontPath();
        options.shadowMapSize = 1024;
        renderer = std::make_shared<GlRenderer>(world, options);
        world.GetModule<RenderModule>().SetRenderer(renderer);
    }
    void TearDown() override {
        if (renderer) Screen::SetSize(_previousScreen.x, _previousScreen.y);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the renderer logged an error";
    }

    /// A camera at `position` looking along +z, drawing into a new target of `width` × `height`.
    Camera& AddCamera(int width, int height, Vector3 position = Vector3(0.0f)) {
        SceneObject& object = scene.CreateObject("Camera");
        object.GetTransform().SetPosition(position);
        Camera& camera = object.AddComponent<Camera>();
        camera.SetTargetTexture(std::make_shared<RenderTarget>(width, height));
        return camera;
    }

    /// The pixel at the middle of a target.
    static RenderTarget::Rgba8 Centre(const RenderTarget& target) {
        return target.GetPixel(target.Width() / 2, target.Height() / 2);
    }

    LogCapture log;
    World world;
    Scene& scene = world.CreateScene("Render");
    std::shared_ptr<GlRenderer> renderer;

private:
    Vector2Int _previousScreen{1280, 720};
};

}  // namespace engine::test
