// The main camera's capture to "p.png" (1200 × 900) on a machine without a display: a script's
// `capture-main`, and the developer key, each logging where the file went and tracing it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"

namespace {

namespace fs = std::filesystem;

// Runs the game's executable as a child process, with a written script in place of a player, and
// judges it by what it leaves behind: exit status, error output, trace and picture. RunScript
// gathers the first three into a Captured, and ExpectTheCapture compares them with the file in the
// same folder. The folder must therefore stay until the checks are done, and a test looks at
// `skipped` before it trusts the status.
const fs::path kExecutable = LONGSHOT_EXECUTABLE;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

struct Captured {
    bool skipped = false;
    int status = -1;
    std::string err;
    std::vector<nlohmann::json> captures;
};

/// Runs `script` headless at 640x360 with `flags` in a fresh folder, the data folder "data".
Captured RunScript(const fs::path& folder, const std::string& script, const std::string& flags) {
    // Emptying the folder first means that a picture found afterwards was made by this run.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << script;
    // Without the two display variables the child finds no display even when the tests run on a
    // desktop. The quotes keep paths with spaces in one piece.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-driver '" + kExecutable.string() +
                                "' --headless --window 640x360 " + flags + " --script '" + (folder / "script.txt").string() +
                                "' --content '" + kContent.string() + "' --data-dir '" + (folder / "data").string() +
                                "' --trace '" + (folder / "trace.jsonl").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    Captured run;
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    run.err = err.str();
    // std::system returns a wait status, not the exit code, so it has to be unpacked; anything but
    // a normal exit becomes -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Both signs are needed: a status of 1 with another message stays a failure instead of a skip.
    run.skipped = run.status == 1 && run.err.find("no off-screen OpenGL context") != std::string::npos;
    std::ifstream trace(folder / "trace.jsonl");
    std::string line;
    while (std::getline(trace, line)) {
        // A line that is not valid JSON throws here and so fails the test.
        nlohmann::json event = nlohmann::json::parse(line);
        if (event["event"] == "capture") run.captures.push_back(event);
    }
    return run;
}

void ExpectTheCapture(const fs::path& folder, const Captured& run) {
    const fs::path file = folder / "data" / "p.png";
    EXPECT_NE(run.err.find("Image location: " + file.string()), std::string::npos) << run.err;
    // Stops before the loading below, which needs the file.
    ASSERT_TRUE(fs::exists(file));
    const engine::Texture image = engine::Texture::LoadPng(file);
    EXPECT_EQ(image.Width(), 1200) << "the capture has its own size, not the window's";
    EXPECT_EQ(image.Height(), 900);
    ASSERT_EQ(run.captures.size(), 1u);
    EXPECT_EQ(run.captures[0]["file"], file.string());
    EXPECT_EQ(run.captures[0]["width"], 1200);
    EXPECT_EQ(run.captures[0]["height"], 900);
}

TEST(MainCameraCaptureTest, AScriptsCaptureMainWritesTheMainCamerasPictureToPPng) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("longshot-capture-main-" + std::to_string(::getpid()));
    const Captured run = RunScript(folder, "@90 capture-main\nwait 2\n", "");
    if (run.skipped) GTEST_SKIP() << "no OpenGL context on this machine: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectTheCapture(folder, run);
    fs::remove_all(folder);
}

TEST(MainCameraCaptureTest, TheDeveloperKeyMakesTheSameCaptureAndWithoutDeveloperAidsNothing) {
    const fs::path folder = fs::temp_directory_path() / ("longshot-capture-key-" + std::to_string(::getpid()));
    const Captured run = RunScript(folder, "@90 key P press\nwait 2\n", "--developer");
    if (run.skipped) GTEST_SKIP() << "no OpenGL context on this machine: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectTheCapture(folder, run);

    // Uses the same folder again, which RunScript clears, so the first run's picture cannot be
    // mistaken for this one's. The first run has already shown that a context can be had, so there
    // is no second skip.
    const Captured plain = RunScript(folder, "@90 key P press\nwait 2\n", "");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_FALSE(fs::exists(folder / "data" / "p.png")) << "the key works only for developers";
    EXPECT_TRUE(plain.captures.empty());
    fs::remove_all(folder);
}

}  // namespace
