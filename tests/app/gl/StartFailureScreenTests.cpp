// The screen a window shows when the game cannot start: the message, with the file at fault,
// over a plain background in place of the loading screen, in both orientations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/StartFailure.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTargetPng.h"
#include "support/SharedGlContext.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

TEST(StartFailureScreenTest, TheErrorIsShownInPlaceOfEverythingElseInBothOrientations) {
    std::string why;
    // The helper puts the reason for a missing context into the string, which becomes the skip
    // message.
    if (testsupport::SharedGlContext(why) == nullptr) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
    struct Size {
        int width;
        int height;
        const char* name;
    };
    // Both sizes have the same 2,527,200 pixels, so the two limits at the end are equal for
    // landscape and portrait.
    for (const Size size : {Size{2340, 1080, "landscape"}, Size{1080, 2340, "portrait"}}) {
        SCOPED_TRACE(size.name);
        // The size is set through a static call and not on the world, so each pass sets it before
        // it builds its world and renderer.
        engine::Screen::SetSize(size.width, size.height);
        engine::World world;
        engine::GlRendererOptions options;
        options.fontPath = kContent / "fonts/DejaVuSans.ttf";
        // The test keeps its own pointer because it calls CaptureScreen on the renderer directly,
        // besides handing it to the render module.
        auto renderer = std::make_shared<engine::GlRenderer>(world, options);
        world.GetModule<engine::RenderModule>().SetRenderer(renderer);
        world.CreateScene("Loading");
        app::StartFailure::Show(world, "scene 'Game' could not be loaded: scenes/game.json: not valid JSON (parse error at "
                                       "line 40, column 3: syntax error while parsing object - unexpected end of input)");
        // The scene is checked after one step that follows Show, so this does not promise that it
        // is gone as soon as Show returns.
        world.Step(1.0f / 60.0f);
        EXPECT_FALSE(world.HasActiveScene()) << "the loading screen is gone";
        engine::RenderTarget target(size.width, size.height, 24, 4);
        renderer->CaptureScreen(target);
        // With the variable set, each pass also leaves its picture for a person to look at, such
        // as start-failure-portrait.png; the checks below run either way.
        if (const char* dir = std::getenv("LONGSHOT_SCREENS_CAPTURE_DIR")) {
            fs::create_directories(dir);
            engine::WritePng(fs::path(dir) / (std::string("start-failure-") + size.name + ".png"), target);
        }
        // Text in the top part of the screen, the plain background below it.
        int bright = 0;
        int dark = 0;
        const std::uint8_t* pixels = target.Pixels().data();
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                // Pixels lie row after row, four bytes each: at width 1080, x 10 and y 2 start at
                // byte (2160 + 10) * 4 = 8680. The fourth byte is not looked at.
                const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)) * 4;
                // Values from 40 to 200 count as neither, so the blended edges of letters affect
                // neither total.
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
                if (p[0] < 40 && p[1] < 40 && p[2] < 40) ++dark;
            }
        }
        // At least 2,528 bright pixels are needed for text, and more than 1,263,600 dark ones for
        // the background.
        EXPECT_GT(bright, size.width * size.height / 1000) << "no text drawn";
        EXPECT_GT(dark, size.width * size.height / 2) << "the background is not the plain one";
        // Detaches the renderer while the world it was built with still exists. The locals
        // declared after the world are then destroyed before it.
        world.GetModule<engine::RenderModule>().SetRenderer(nullptr);
    }
}

}  // namespace
