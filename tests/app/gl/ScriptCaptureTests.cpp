// A script's `capture FILE` lines on a machine without a display: drawn off-screen at the
// window size, in the frame the line names; a capture that cannot be written stops the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(ScriptCaptureTest, CaptureLinesWriteWhatThePlayerSeesAndABadOneStopsTheRun) {
    // The process id keeps runs at the same time out of each other's folder; clearing it first
    // removes what an earlier process with the same id left behind.
    const fs::path folder = fs::temp_directory_path() / ("longshot-script-capture-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the game is started. The first path is quoted because it holds a space.
    std::ofstream(folder / "script.txt") << "@5 capture \"" << (folder / "first shot.png").string() << "\"\n"
                                         << "wait 2\n"
                                         << "capture " << (folder / "no-such-folder" / "x.png").string() << "\n"
                                         << "@40 capture " << (folder / "never.png").string() << "\n";
    // Unsetting both display variables keeps the game off a desktop that happens to be running.
    // The single quotes carry paths with spaces through the shell, and stderr goes to a file
    // because std::system returns only a status.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-driver '" +
                                kExecutable.string() + "' --headless --window 320x240 --script '" +
                                (folder / "script.txt").string() + "' --content '" + kContent.string() +
                                "' --data-dir '" + (folder / "data").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    // This is a wait status, not an exit code: WEXITSTATUS means something only once WIFEXITED
    // holds, hence the assertion before it is read.
    const int raw = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(raw)) << err.str();
    // A failed capture also exits with 1, so the status alone cannot tell a machine without OpenGL
    // from the result under test; the message has to match too.
    if (WEXITSTATUS(raw) == 1 && err.str().find("no off-screen OpenGL context") != std::string::npos) {
        GTEST_SKIP() << "no OpenGL context on this machine: " << err.str();
    }
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "the second capture could not be written\n" << err.str();
    EXPECT_NE(err.str().find("line 3: cannot capture"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("ran 6 frames"), std::string::npos) << "the run stopped before frame 7's step\n" << err.str();
    EXPECT_FALSE(fs::exists(folder / "never.png")) << "nothing ran after the failed line";

    const engine::Texture image = engine::Texture::LoadPng(folder / "first shot.png");
    EXPECT_EQ(image.Width(), 320);
    EXPECT_EQ(image.Height(), 240);
    fs::remove_all(folder);
}

}  // namespace

namespace {

// A capture never renames a picture over what is not a file: a FIFO of that name stops the
// run with the line, and is still a FIFO afterwards.
TEST(ScriptCaptureTest, ACaptureNamingAFifoIsRefusedAndTheFifoLeftAsItIs) {
    const fs::path folder = fs::temp_directory_path() / ("longshot-script-capture-fifo-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path fifo = folder / "shot.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(folder / "script.txt") << "@3 capture " << fifo.string() << "\n";
    // Opening a FIFO for writing blocks until somebody reads it, so a game that opened this one
    // would hang. The timeout kills it after 120 seconds, and the test then fails instead of
    // waiting for ever.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-driver timeout -s KILL 120 '" +
                                kExecutable.string() + "' --headless --window 320x240 --script '" +
                                (folder / "script.txt").string() + "' --content '" + kContent.string() +
                                "' --data-dir '" + (folder / "data").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    std::stringstream err;
    err << std::ifstream(folder / "err.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(raw)) << err.str();
    if (WEXITSTATUS(raw) == 1 && err.str().find("no off-screen OpenGL context") != std::string::npos) {
        GTEST_SKIP() << "no OpenGL context on this machine: " << err.str();
    }
    EXPECT_EQ(WEXITSTATUS(raw), 1) << err.str();
    EXPECT_NE(err.str().find("line 1: cannot capture " + fifo.string() + ": it is a FIFO, not a file; it was left as it is"),
              std::string::npos)
        << err.str();
    // Only the type is asked for, since opening the FIFO here could block. A picture renamed over
    // it would show up as a regular file.
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    fs::remove_all(folder);
}

}  // namespace
