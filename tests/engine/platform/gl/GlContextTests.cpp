// The GL window the game and the renderer draw into, made hidden on whatever video driver
// the machine has (the off-screen one without a display).

#include <gtest/gtest.h>

#include "engine/gl/Gl.h"

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/GlContext.h"
#include "support/GlDriverPin.h"

namespace engine {
namespace {

// Width and height go through unchecked, which lets the last test ask for sizes of zero and below.
GlContextOptions Hidden(int width, int height) {
    GlContextOptions options;
    options.title = "GlContextTests";
    options.width = width;
    options.height = height;
    options.hidden = true;
    return options;
}

TEST(GlContext, HiddenContextHasTheAskedSizeAndDraws) {
    std::string why;
    auto context = GlContext::TryCreate(Hidden(96, 64), &why);
    // A machine without OpenGL skips the test instead of failing it, with the reason TryCreate
    // left in the string.
    if (!context) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
    testsupport::PinGlDrivers();

    EXPECT_NE(context->Window(), nullptr);
    EXPECT_TRUE(context->IsHidden());
    EXPECT_FALSE(context->VideoDriver().empty());
    EXPECT_EQ(context->DrawableSize(), Vector2Int(96, 64));

    // The context is current: a clear reaches the default framebuffer and reads back.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<std::uint8_t, 4> pixel{};
    // With a size of 96 by 64 the last valid pixel is (95, 63), the top right corner since GL
    // counts rows from the bottom. Reading there shows that the clear reached the far edge. One
    // RGBA pixel of unsigned bytes fills the four-byte array exactly.
    glReadPixels(95, 63, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlContext, ContextCanBeMadeAgainAfterTheFirstIsGone) {
    std::string why;
    auto first = GlContext::TryCreate(Hidden(32, 32), &why);
    if (!first) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
    testsupport::PinGlDrivers();
    // The first context must be destroyed before the second is made, as the test is about starting
    // again and not about two living side by side.
    first.reset();
    auto second = GlContext::TryCreate(Hidden(40, 30), &why);
    // This is an assertion and not a skip: the first context was created, so the machine is known
    // to support one.
    ASSERT_TRUE(second) << why;
    EXPECT_EQ(second->DrawableSize(), Vector2Int(40, 30));
}

TEST(GlContext, HiddenContextRefusesFullscreen) {
    std::string why;
    auto context = GlContext::TryCreate(Hidden(32, 32), &why);
    if (!context) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
    testsupport::PinGlDrivers();
    EXPECT_FALSE(context->SetFullscreen(true));
    EXPECT_FALSE(context->IsFullscreen());
}

TEST(GlContext, ImpossibleSizeIsAClearErrorNotACrash) {
    std::string why;
    // No skip is needed, since null is the expected result with or without OpenGL. Finding "0x480"
    // in the message then shows that the size was named in the refusal.
    EXPECT_EQ(GlContext::TryCreate(Hidden(0, 480), &why), nullptr);
    EXPECT_NE(why.find("0x480"), std::string::npos) << why;
    EXPECT_THROW(GlContext::Create(Hidden(640, -1)), GlContextError);
}

}  // namespace
}  // namespace engine
