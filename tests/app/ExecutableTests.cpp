// The built longshot program run as a player or a script would run it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ContentLocator.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program through a shell and judges it by exit status, standard output and
// standard error. The fixture gives each test its own folder; Start builds the command, waits for
// it to end and reads back both captured streams. Status 0 is a good run, 1 a game that cannot
// start and 2 a bad command line. The last test calls ContentLocator directly, without starting a
// process, on a folder tree it builds itself.
const fs::path kExecutable = LONGSHOT_EXECUTABLE;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "app/content";

struct ProcessResult {
    // Stays -1 unless the command ended by a normal exit, so it cannot be taken for one of the
    // expected statuses.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExecutableTest : public ::testing::Test {
protected:
    ExecutableTest() {
        // The process id and the test's name together keep tests that run at the same time in
        // separate processes out of each other's files.
        folder = fs::temp_directory_path() / ("longshot-exe-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier process may bear the same name
        // and must go first.
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    ~ExecutableTest() override { fs::remove_all(folder); }

    /// Runs the program to its end (killed after `seconds`, a status of -1), after the shell
    /// commands `prelude`.
    ProcessResult Start(const std::string& arguments, int seconds = 0, const std::string& prelude = "") {
        const fs::path out = folder / "out.txt";
        const fs::path err = folder / "err.txt";
        // No display and no sound device, as on a build machine.
        const std::string command = prelude + (seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : "") +
                                    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-driver '" +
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
    // Exit status 0 alone would let a logged error pass, so the log is searched as well.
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
        // A run that ends before the game is reached did not do what it was asked: status 1.
        EXPECT_EQ(run.status, c.handedOver ? 0 : 1) << run.err;
        EXPECT_EQ(run.err.find("the run ended before the game scene was reached") != std::string::npos, !c.handedOver)
            << run.err;
        EXPECT_NE(run.err.find("scene: Loading"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("scene: Game") != std::string::npos, c.handedOver) << run.err;
        EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    }
}

TEST_F(ExecutableTest, WithNoDisplayAWindowRunFallsBackToHeadlessWithOneLine) {
    // --headless is left out on purpose: Start removes the display variables, so the program has
    // to find out for itself that it cannot open a window.
    const ProcessResult run = Start("--frames 3 " + Common());
    EXPECT_EQ(run.status, 0) << run.err;
    std::size_t lines = 0;
    // Counts the occurrences by searching again from one past the last find; a single find would
    // not notice a message repeated each frame.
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
    // No content or data folder is given: the bad flag must end the run before either matters.
    const ProcessResult run = Start("--headless --frames=many");
    EXPECT_EQ(run.status, 2);
    // Takes the text up to the first newline, since the usage follows on the same stream.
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
    // rfind with position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(help.out.rfind("usage: longshot", 0), 0u) << help.out;
    const ProcessResult version = Start("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("longshot ", 0), 0u) << version.out;
}

TEST_F(ExecutableTest, BrokenContentIsReportedAndExitsWithStatus1) {
    fs::create_directories(folder / "content/scenes");
    std::ofstream(folder / "content/layers.json") << R"({ "layers": {} })";
    // Both files are well-formed JSON, so the refusal comes from what the content says, not from
    // its syntax.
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
    // A path below a regular file cannot be created whatever rights the user has, so the test also
    // works when run as root.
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
    // The file in the way must be left as it was, not replaced by a folder.
    EXPECT_EQ(Slurp(folder / "home-file"), "not a folder");
}

// --- Hostile and careless input --------------------------------------------------------------

const fs::path kShippedContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

/// How many times `needle` appears in `text`.
std::size_t Occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

bool IsFifo(const fs::path& path) {
    std::error_code error;
    return fs::status(path, error).type() == fs::file_type::fifo;
}

// A game scene that cannot load leaves nothing to wait for: whatever bounds the run, it ends
// with status 1 and one line naming the file at fault, instead of running empty frames.
TEST_F(ExecutableTest, AGameSceneThatCannotLoadEndsTheRunWithOneLineNamingTheFile) {
    fs::copy(kContent, folder / "content", fs::copy_options::recursive);
    const std::string game = Slurp(folder / "content/scenes/game.json");
    std::ofstream(folder / "content/scenes/game.json", std::ios::trunc) << game.substr(0, game.size() / 2);
    const std::string common = "--content '" + (folder / "content").string() + "' --data-dir '" + (folder / "data").string() + "'";
    for (const char* bound : {"--autoplay 1", "--until-level-end", "--frames 500", "--frames 500 --developer"}) {
        SCOPED_TRACE(bound);
        const ProcessResult run = Start("--headless " + std::string(bound) + " " + common, 120);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(Occurrences(run.err, "longshot: cannot start the game: scene 'Game' could not be loaded: scenes/game.json"), 1u)
            << run.err;
        EXPECT_EQ(run.err.find("ran 500 frames"), std::string::npos) << run.err;
    }
}

// FIFOs put in place of the save, the settings and the analytics file would hold the game
// at start or at exit: they are refused unread and left where they are.
TEST_F(ExecutableTest, FifosInTheDataDirectoryAreNeitherWaitedOnNorReplaced) {
    fs::create_directories(folder / "data/saves");
    const fs::path fifos[] = {folder / "data/saves/dataSaveName.json", folder / "data/prefs.json", folder / "data/analytics.jsonl"};
    for (const fs::path& fifo : fifos) ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    const ProcessResult run = Start("--headless --autoplay 1 --seed 1 --content '" + kShippedContent.string() +
                                        "' --data-dir '" + (folder / "data").string() + "'",
                                    300);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("autoplay: 1 of 1 levels won"), std::string::npos) << run.out << run.err;
    for (const fs::path& fifo : fifos) {
        EXPECT_TRUE(IsFifo(fifo)) << fifo << " was replaced";
        EXPECT_NE(run.err.find(fifo.string()), std::string::npos) << fifo << " is not named:\n" << run.err;
    }
}

// What the user named for the trace or the recording is written only when it is a file (a
// FIFO or a terminal when asked for), and a write that fails ends the run with status 1.
TEST_F(ExecutableTest, TraceAndRecordingGoOnlyToFilesAndAFailedWriteIsAFailure) {
    const fs::path fifo = folder / "events.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string flags;
        const char* message;
    };
    const Case cases[] = {
        {"--trace '" + fifo.string() + "'", "--trace: cannot write " },
        {"--record '" + fifo.string() + "'", "it is a FIFO, not a file; nothing was written to it"},
        {"--stream-outputs --trace '" + fifo.string() + "'", "no program is reading the FIFO"},
        {"--trace /dev/full", "--trace: cannot write /dev/full: it is a character device"},
        {"--stream-outputs --record /dev/full", "it is a character device and not a terminal"},
        {"--trace /proc/self/mem", "--trace: cannot write /proc/self/mem: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const ProcessResult run = Start("--headless --frames 20 " + c.flags + " " + Common(), 120);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(Occurrences(run.err, c.message), 1u) << run.err;
        EXPECT_TRUE(IsFifo(fifo));
    }
    // A disk that fills part-way: the first failed write is said once, with the reason.
    const ProcessResult full = Start("--headless --autoplay 1 --seed 1 --trace '" + (folder / "trace.jsonl").string() +
                                         "' --content '" + kShippedContent.string() + "' --data-dir '" + (folder / "data").string() + "'",
                                     300, "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_EQ(Occurrences(full.err, "--trace: cannot write " + (folder / "trace.jsonl").string() + ": File too large"), 1u)
        << full.err;
}

// A screenshot never replaces what is not a file: the FIFO stays, nothing runs.
TEST_F(ExecutableTest, AScreenshotPathThatIsNotAFileIsRefusedAndLeftAsItIs) {
    const fs::path fifo = folder / "shot.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ProcessResult run = Start("--headless --screenshot '" + fifo.string() + "' " + Common(), 120);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot capture " + fifo.string() + ": it is a FIFO, not a file; it was left as it is"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(IsFifo(fifo));
}

/// Starts the program in the background with `arguments`, its error stream to `err`.
pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& err) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        std::vector<char*> argv;
        std::string program = kExecutable.string();
        argv.push_back(program.data());
        std::vector<std::string> copy = arguments;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

/// Waits up to `seconds` for `child`; its exit status, or -1 when it is still running (it is
/// then killed).
int WaitFor(pid_t child, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int raw = 0;
        if (::waitpid(child, &raw, WNOHANG) == child) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// SIGTERM ends the game whatever it is doing, with status 1 and a line saying so: between
// frames, and when it is stuck writing to a pipe nobody reads (the write gives up).
TEST_F(ExecutableTest, SigtermEndsTheGameEvenWhenItIsStuckWriting) {
    const fs::path fifo = folder / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader that never reads
    ASSERT_GE(reader, 0);
    // The pipe is full before the game writes to it: its first trace line waits.
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        const char* message;
    };
    const Case cases[] = {
        {"playing", {}, "longshot: stopped by SIGTERM"},
        {"stuck writing to a full pipe", {"--stream-outputs", "--trace", fifo.string()}, "longshot: stopped by SIGTERM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"--headless", "--frames", "100000000", "--content", kContent.string(),
                                              "--data-dir", (folder / "data").string()};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const fs::path err = folder / "err.txt";
        const pid_t child = Spawn(arguments, err);
        ASSERT_GT(child, 0);
        // Until it is playing (or stuck): its log names the game scene.
        for (int i = 0; i < 600 && Slurp(err).find("scene: Game") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(::kill(child, SIGTERM), 0);
        EXPECT_EQ(WaitFor(child, 20.0), 1) << Slurp(err);
        EXPECT_NE(Slurp(err).find(c.message), std::string::npos) << Slurp(err);
    }
    ::close(filler);
    ::close(reader);
}

TEST(ContentLocatorTest, FindsTheContentInstalledBesideTheProgram) {
    const fs::path root = fs::temp_directory_path() / ("longshot-locate-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/longshot/content/scenes");
    std::ofstream(root / "share/longshot/content/scenes/loading.json") << "{}";
    // Nothing exists at bin/longshot itself: the search needs only the path it is given. From
    // there the content lies at ../share/longshot/content.
    const auto found = app::ContentLocator::Find(root / "bin/longshot");
    ASSERT_TRUE(found.has_value());
    // Paths compare by their elements and not by what they lead to, so the result must already be
    // free of '..' steps.
    EXPECT_EQ(*found, (root / "share/longshot/content").lexically_normal());

    // A copy right beside the program comes first.
    fs::create_directories(root / "bin/content/scenes");
    std::ofstream(root / "bin/content/scenes/loading.json") << "{}";
    // The installed copy is still in place, so this proves the order of the search and not just a
    // second find.
    EXPECT_EQ(app::ContentLocator::Find(root / "bin/longshot"), (root / "bin/content").lexically_normal());
    fs::remove_all(root);
}

}  // namespace
