// The built longshot program run as a player or a script would run it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ContentLocator.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExecutable = LONGSHOT_EXECUTABLE;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "app/content";

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExecutableTest : public ::testing::Test {
protected:
    ExecutableTest() {
        folder = fs::temp_directory_path() / ("longshot-exe-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    ~ExecutableTest() override { fs::remove_all(folder); }

    ProcessResult Start(const std::string& arguments) {
        const fs::path out = folder / "out.txt";
        const fs::path err = folder / "err.txt";
        // No display and no sound device, as on a build machine.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-driver '" +
                                    kExecutable.string() + "' " + arguments + " >'" + out.string() + "' 2>'" +
                                    err.string() + "'";
        const int raw = std::system(command.c_str());
        ProcessResult run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }
    std::string Common() const {
        return "--content '" + kContent.string() + "' --data-dir '" + (folder / "data").string() + "'";
    }

    fs::path folder;
};

TEST_F(ExecutableTest, FiveHeadlessFramesOnASmallContentFolderEndWell) {
    const ProcessResult run = Start("--headless --frames 5 " + Common());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("ran 5 frames"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST_F(ExecutableTest, OnFixedFramesTheLoadingSceneHandsOverOnTheSameFrameEveryRun) {
    // The loading scene starts the game scene's load in its first frame; a headless run waits
    // for the preparation before each frame, so the switch ends the second frame on any
    // machine, however busy.
    struct Case {
        int frames;
        bool handedOver;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        const ProcessResult run = Start("--headless --frames " + std::to_string(c.frames) + " " + Common());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("scene: Loading"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("scene: Game") != std::string::npos, c.handedOver) << run.err;
        EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    }
}

TEST_F(ExecutableTest, WithNoDisplayAWindowRunFallsBackToHeadlessWithOneLine) {
    const ProcessResult run = Start("--frames 3 " + Common());
    EXPECT_EQ(run.status, 0) << run.err;
    std::size_t lines = 0;
    for (std::size_t at = run.err.find("running headless"); at != std::string::npos;
         at = run.err.find("running headless", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << run.err;
}

TEST_F(ExecutableTest, WithNothingToEndARunWithoutAWindowItSaysSoInOneLineAndExits) {
    // No display and no bound, or --headless and no bound: the run would never end.
    for (const char* arguments : {"", "--headless "}) {
        SCOPED_TRACE(*arguments == '\0' ? "no display" : arguments);
        const ProcessResult run = Start(std::string(arguments) + Common());
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        for (const char* bound : {"--frames", "--autoplay", "--script", "--until-level-end"}) {
            EXPECT_NE(run.err.find(bound), std::string::npos) << bound << " is named: " << run.err;
        }
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(ExecutableTest, ABadFlagExitsWithStatus2AndNamesIt) {
    const ProcessResult run = Start("--headless --frames=many");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "longshot: --frames: 'many' is not a whole number of 1 or more");
    EXPECT_NE(run.err.find("usage: longshot"), std::string::npos);
    EXPECT_TRUE(run.out.empty());

    const ProcessResult unknown = Start("--fly");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "longshot: unknown option '--fly'");
}

TEST_F(ExecutableTest, HelpAndVersionPrintAndEndWell) {
    const ProcessResult help = Start("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: longshot", 0), 0u) << help.out;
    const ProcessResult version = Start("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("longshot ", 0), 0u) << version.out;
}

TEST_F(ExecutableTest, BrokenContentIsReportedAndExitsWithStatus1) {
    fs::create_directories(folder / "content/scenes");
    std::ofstream(folder / "content/layers.json") << R"({ "layers": {} })";
    std::ofstream(folder / "content/scenes/loading.json") << R"({ "scene": "Loading", "objects": [ { "nam": "x" } ] })";
    const ProcessResult run = Start("--headless --frames 5 --content '" + (folder / "content").string() + "' --data-dir '" +
                          (folder / "data").string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("longshot: cannot start the game"), std::string::npos) << run.err;
}

// A home whose data folder cannot be made (a file stands where a folder must go): the game
// still plays, and says once that nothing will be saved.
TEST_F(ExecutableTest, ADataDirectoryThatCannotBeMadeCostsTheSavingNotTheGame) {
    std::ofstream(folder / "home-file") << "not a folder";
    const std::string data = (folder / "home-file" / "longshot").string();
    const ProcessResult run =
        Start("--headless --frames 5 --content '" + kContent.string() + "' --data-dir '" + data + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("ran 5 frames"), std::string::npos) << run.err;
    std::size_t warnings = 0;
    for (std::size_t at = run.err.find("Nothing will be saved this run"); at != std::string::npos;
         at = run.err.find("Nothing will be saved this run", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << run.err;
    EXPECT_NE(run.err.find(data), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(folder / "home-file"), "not a folder");
}

TEST(ContentLocatorTest, FindsTheContentInstalledBesideTheProgram) {
    const fs::path root = fs::temp_directory_path() / ("longshot-locate-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/longshot/content/scenes");
    std::ofstream(root / "share/longshot/content/scenes/loading.json") << "{}";
    const auto found = app::ContentLocator::Find(root / "bin/longshot");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (root / "share/longshot/content").lexically_normal());

    // A copy right beside the program comes first.
    fs::create_directories(root / "bin/content/scenes");
    std::ofstream(root / "bin/content/scenes/loading.json") << "{}";
    EXPECT_EQ(app::ContentLocator::Find(root / "bin/longshot"), (root / "bin/content").lexically_normal());
    fs::remove_all(root);
}

}  // namespace
