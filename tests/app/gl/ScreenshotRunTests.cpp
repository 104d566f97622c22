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

const fs::path kExecutable = LONGSHOT_EXECUTABLE;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "app/content";

TEST(ScreenshotRunTest, AHeadlessRunWritesTheLevelAtTheWindowSizeAndEndsWell) {
    const fs::path folder = fs::temp_directory_path() / ("longshot-shot-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path shot = folder / "shot.png";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + kExecutable.string() +
                                "' --headless --window 400x300 --screenshot '" + shot.string() + "' --content '" +
                                kContent.string() + "' --data-dir '" + (folder / "data").string() + "' 2>'" +
                                (folder / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(raw)) << err.str();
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
    EXPECT_LT(std::abs(int(centre[0]) - int(centre[2])), 30) << "grey, not sky blue";
    const auto top = image.GetPixel(200, 290);
    EXPECT_GT(int(top[2]), int(top[0]) + 20) << "sky at the top";
    EXPECT_NE(err.str().find("scene: Game"), std::string::npos) << err.str();
    fs::remove_all(folder);
}

}  // namespace
