// `longshot --headless --screenshot FILE`: the first frame of the level, drawn off-screen
// on a machine without a display, written as a PNG at the window size.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/Texture.h"

namespace {

namespace fs = std::filesystem;

// LONGSHOT_EXECUTABLE is a macro the build has to define as a string. The tests start that program
// as a child process and judge it by its exit status, its error output and the files it leaves.
const fs::path kExecutable = LONGSHOT_EXECUTABLE;
// Passed with --content by the first two tests. The shipped-game test leaves the option out, so
// the program runs there with its default content.
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "app/content";

TEST(ScreenshotRunTest, AHeadlessRunWritesTheLevelAtTheWindowSizeAndEndsWell) {
    // The process id keeps test processes that run at the same time out of each other's folder. An
    // assertion that fails returns before the cleanup at the end, so leftovers under a reused id
    // are cleared first.
    const fs::path folder = fs::temp_directory_path() / ("longshot-shot-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path shot = folder / "shot.png";
    // Removing both display variables affects only the child, so the run has no display even when
    // started from a desktop session. Error output goes to a file because std::system hands back a
    // status and no text.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + kExecutable.string() +
                                "' --headless --window 400x300 --screenshot '" + shot.string() + "' --content '" +
                                kContent.string() + "' --data-dir '" + (folder / "data").string() + "' 2>'" +
                                (folder / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
    // once WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(raw)) << err.str();
    // Status 1 and the message must both be there to skip. A run that ends with 1 for another
    // reason goes on to the assertion below and fails.
    if (WEXITSTATUS(raw) == 1 && err.str().find("no off-screen OpenGL context") != std::string::npos) {
        GTEST_SKIP() << "no OpenGL context on this machine: " << err.str();
    }
    ASSERT_EQ(WEXITSTATUS(raw), 0) << err.str();

    const engine::Texture image = engine::Texture::LoadPng(shot);
    EXPECT_EQ(image.Width(), 400);
    EXPECT_EQ(image.Height(), 300);
    // The small level has a grey box straight ahead of its camera, against a blue sky above
    // and the ground below.
    const auto centre = image.GetPixel(200, 150);
    // Grey has red and blue close together, while sky blue has them far apart. A pixel of (120,
    // 120, 125) differs by 5 and passes, and one of (110, 160, 220) differs by 110 and fails.
    EXPECT_LT(std::abs(int(centre[0]) - int(centre[2])), 30) << "grey, not sky blue";
    // Rows count upwards from the bottom of the picture, so y = 290 of 300 lies just under the top
    // edge.
    const auto top = image.GetPixel(200, 290);
    EXPECT_GT(int(top[2]), int(top[0]) + 20) << "sky at the top";
    EXPECT_NE(err.str().find("scene: Game"), std::string::npos) << err.str();
    fs::remove_all(folder);
}

}  // namespace

namespace {

TEST(WindowRunTest, OnAVirtualDisplayTheGameOpensAWindowAndRunsItsFrames) {
    // The shell's command -v ends with 0 only if it finds the program, so any other status skips
    // the test.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run on this machine";
    const fs::path folder = fs::temp_directory_path() / ("longshot-window-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The audio driver name matches no real driver, so the run has to manage without sound. The -a
    // option picks a free display number, and the 800x600 virtual screen leaves room for the
    // 640x360 window.
    const std::string command = "SDL_AUDIODRIVER=no-such-driver xvfb-run -a -s '-screen 0 800x600x24' '" +
                                kExecutable.string() + "' --window 640x360 --frames 20 --content '" +
                                kContent.string() + "' --data-dir '" + (folder / "data").string() + "' 2>'" +
                                (folder / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(raw)) << err.str();
    if (err.str().find("no window can be opened") != std::string::npos) GTEST_SKIP() << err.str();
    EXPECT_EQ(WEXITSTATUS(raw), 0) << err.str();
    // Exit status 0 alone does not show that a window was opened. The log must therefore lack the
    // headless notice, name the x11 driver and report all 20 frames.
    EXPECT_EQ(err.str().find("running headless"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("x11 video driver"), std::string::npos) << "a real window\n" << err.str();
    EXPECT_NE(err.str().find("ran 20 frames"), std::string::npos) << err.str();
    fs::remove_all(folder);
}

}  // namespace

namespace {

TEST(ScreenshotRunTest, TheShippedGameIsCapturedWithItsLevelInViewNotTheFade) {
    const fs::path folder = fs::temp_directory_path() / ("longshot-shipped-shot-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path shot = folder / "shot.png";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + kExecutable.string() +
                                "' --headless --window 320x180 --screenshot '" + shot.string() + "' --data-dir '" +
                                (folder / "data").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(raw)) << err.str();
    if (WEXITSTATUS(raw) == 1 && err.str().find("no off-screen OpenGL context") != std::string::npos) {
        GTEST_SKIP() << "no OpenGL context on this machine: " << err.str();
    }
    ASSERT_EQ(WEXITSTATUS(raw), 0) << err.str();
    // A run may end with 0 and still have logged a problem, so the error output is searched as
    // well.
    EXPECT_EQ(err.str().find("[error]"), std::string::npos) << err.str();

    const engine::Texture image = engine::Texture::LoadPng(shot);
    ASSERT_EQ(image.Width(), 320);
    ASSERT_EQ(image.Height(), 180);
    // The black patch that hides a scene's start has gone: most of the picture is the level.
    int dark = 0;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const auto p = image.GetPixel(x, y);
            // The comparison adds 1 for a pixel whose channels sum to less than 30. A pixel of (9,
            // 10, 10) counts as dark, and one of (10, 10, 10) does not.
            dark += (int(p[0]) + int(p[1]) + int(p[2])) < 30;
        }
    }
    // At 320x180 there are 57600 pixels, so fewer than 14400 may be near black.
    EXPECT_LT(dark, image.Width() * image.Height() / 4) << dark << " near-black pixels";
    fs::remove_all(folder);
}

}  // namespace
