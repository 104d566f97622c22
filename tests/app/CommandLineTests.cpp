// The command line: what each flag sets, and the one line a bad flag or value gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/CommandLine.h"

namespace {

using app::CommandLine;
using app::Options;
using app::UsageError;
namespace fs = std::filesystem;

// Lets a test write its arguments as a braced list. The vector holds views only, so the strings
// behind them belong to the caller and must live through the call.
std::variant<Options, UsageError> Parse(std::vector<std::string_view> args) {
    return CommandLine::Parse(std::span<const std::string_view>(args));
}

TEST(CommandLineTest, EachFlagSetsItsOption) {
    const fs::path folder = fs::temp_directory_path();
    const std::string dir = folder.string();
    const std::string shot = (folder / "shot.png").string();
    // Most values follow their flag as a separate argument, while --fixed-dt carries its value
    // after an equals sign, so both spellings are covered in one command line.
    auto parsed = Parse({"--data-dir", dir, "--content", dir, "--window", "1920x1080", "--fullscreen", "--headless",
                         "--seed", "18446744073709551615", "--developer", "--screenshot", shot, "--frames", "5",
                         "--fixed-dt=0.02", "--render-scale", "0.6"});
    // The streamed text is evaluated only when the check fails, and then the variant holds the
    // error, so the std::get in it is valid.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    const Options& o = std::get<Options>(parsed);
    EXPECT_EQ(o.dataDir, fs::path(dir));
    EXPECT_EQ(o.contentDir, fs::path(dir));
    EXPECT_EQ(o.windowWidth, 1920);
    EXPECT_EQ(o.windowHeight, 1080);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.headless);
    // This is 2^64 - 1, the largest unsigned 64-bit value; a parser that went through a signed
    // number or a double could not return it exactly.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_TRUE(o.developer);
    EXPECT_EQ(o.screenshot, fs::path(shot));
    EXPECT_EQ(o.frames, 5);
    // Exact equality holds when the text is converted to the double nearest 0.02, since the
    // literal is that same double.
    EXPECT_EQ(o.fixedDt, 0.02);
    EXPECT_EQ(o.renderScale, engine::RenderScale::Fixed(0.6f));
    // The word "auto" selects a mode of its own and not a number, here in the equals sign form.
    EXPECT_EQ(std::get<Options>(Parse({"--render-scale=auto"})).renderScale, engine::RenderScale::Automatic());
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
}

// The implication runs one way: the overlay flag turns on both options, the developer flag only
// the first.
TEST(CommandLineTest, TheDeveloperOverlayFlagIsTheDeveloperFlagWithTheOverlayShown) {
    const Options overlay = std::get<Options>(Parse({"--developer-overlay"}));
    EXPECT_TRUE(overlay.developer);
    EXPECT_TRUE(overlay.developerOverlay);
    const Options developer = std::get<Options>(Parse({"--developer"}));
    EXPECT_TRUE(developer.developer);
    EXPECT_FALSE(developer.developerOverlay) << "F1 shows it";
}

TEST(CommandLineTest, NothingGivenMeansAWindowOf1280By720WithDefaults) {
    auto parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const Options& o = std::get<Options>(parsed);
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_FALSE(o.headless);
    // These options stay empty and do not take a default value, so the program can tell "not
    // given" from any value a player could give.
    EXPECT_FALSE(o.dataDir.has_value());
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.frames.has_value());
    EXPECT_FALSE(o.renderScale.has_value());
    // Help and version requests come back as ordinary Options and not as errors; std::get would
    // throw if they did not.
    EXPECT_TRUE(std::get<Options>(Parse({"--help"})).help);
    EXPECT_TRUE(std::get<Options>(Parse({"--version"})).version);
}

TEST(CommandLineTest, BadFlagsAndValuesGetOneLineNamingThem) {
    const fs::path file = fs::temp_directory_path() / "longshot-not-a-folder.txt";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before any row is parsed.
    std::ofstream(file) << "x";
    const std::string fileText = file.string();
    // Neither the file nor its folder is created by this test. The one path therefore serves as a
    // missing folder for --content, a missing file for --script, and a file in a missing folder
    // for --screenshot and --trace.
    const std::string missing = (fs::temp_directory_path() / "longshot-no-such-folder" / "x.png").string();
    const std::string tempFolder = fs::temp_directory_path().string();
    // Longer than a message will quote: the matching row expects the first 64 digits, then "..."
    // and the full length of 300 bytes.
    const std::string longValue(300, '9');
    // The arguments are views, so the texts composed at run time are named strings above that
    // outlive the table. The rows tell a malformed value from one out of range: "1280x" has no
    // height and is malformed, while "-5x100" reads as two numbers and is out of range. The seed
    // row ending in 616 is 2^64, one more than the largest accepted. In the row with --headless
    // first, a good flag does not hide the error after it.
    struct Row {
        std::vector<std::string_view> args;
        std::string message;
    } rows[] = {
        {{"--bogus"}, "longshot: unknown option '--bogus'"},
        {{"-x"}, "longshot: unknown option '-x'"},
        {{"level1"}, "longshot: unexpected argument 'level1'"},
        {{"--window"}, "longshot: --window: needs a value"},
        {{"--window", "big"}, "longshot: --window: 'big' is not WIDTHxHEIGHT (for example 1280x720)"},
        {{"--window", "1280x"}, "longshot: --window: '1280x' is not WIDTHxHEIGHT (for example 1280x720)"},
        {{"--window", "-5x100"}, "longshot: --window: '-5x100' is outside 160x120 to 16384x16384"},
        {{"--window", "100x100"}, "longshot: --window: '100x100' is outside 160x120 to 16384x16384"},
        {{"--window=20000x720"}, "longshot: --window: '20000x720' is outside 160x120 to 16384x16384"},
        {{"--seed", "-1"}, "longshot: --seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"},
         "longshot: --seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "7a"}, "longshot: --seed: '7a' is not a whole number from 0 to 18446744073709551615"},
        {{"--frames", "0"}, "longshot: --frames: '0' is not a whole number of 1 or more"},
        {{"--frames", "2.5"}, "longshot: --frames: '2.5' is not a whole number of 1 or more"},
        {{"--fixed-dt", "0"},
         "longshot: --fixed-dt: '0' is not a frame time in seconds above 0 and at most 1 (for example 0.016667)"},
        {{"--fixed-dt", "nan"},
         "longshot: --fixed-dt: 'nan' is not a frame time in seconds above 0 and at most 1 (for example 0.016667)"},
        {{"--fixed-dt", "2"},
         "longshot: --fixed-dt: '2' is not a frame time in seconds above 0 and at most 1 (for example 0.016667)"},
        {{"--headless=yes"}, "longshot: --headless: takes no value"},
        {{"--render-scale", "0.2"},
         "longshot: --render-scale: '0.2' is not 'auto' or a fraction from 0.25 to 1 (for example 0.75)"},
        {{"--render-scale", "1.5"},
         "longshot: --render-scale: '1.5' is not 'auto' or a fraction from 0.25 to 1 (for example 0.75)"},
        {{"--render-scale", "half"},
         "longshot: --render-scale: 'half' is not 'auto' or a fraction from 0.25 to 1 (for example 0.75)"},
        {{"--render-scale", "nan"},
         "longshot: --render-scale: 'nan' is not 'auto' or a fraction from 0.25 to 1 (for example 0.75)"},
        {{"--content", missing}, "longshot: --content: '" + missing + "' is not a folder"},
        {{"--content="}, "longshot: --content: needs a folder"},
        {{"--data-dir", fileText}, "longshot: --data-dir: '" + fileText + "' is a file, not a folder"},
        {{"--screenshot", missing}, "longshot: --screenshot: the folder of '" + missing + "' does not exist"},
        {{"--screenshot", tempFolder}, "longshot: --screenshot: '" + tempFolder + "' is a folder, not a file"},
        {{"--headless", "--frames"}, "longshot: --frames: needs a value"},
        {{"--trace", missing}, "longshot: --trace: the folder of '" + missing + "' does not exist"},
        {{"--record", tempFolder}, "longshot: --record: '" + tempFolder + "' is a folder, not a file"},
        {{"--script", missing}, "longshot: --script: '" + missing + "' is not a file"},
        {{"--script", tempFolder}, "longshot: --script: '" + tempFolder + "' is not a file"},
        {{"--until-level-end=1"}, "longshot: --until-level-end: takes no value"},
        // What a message quotes is safe to print: escapes for control bytes, long values cut.
        {{"--bogus\x1b[2J"}, "longshot: unknown option '--bogus\\x1b[2J'"},
        {{"--frames", longValue}, "longshot: --frames: '" + std::string(64, '9') + "...' (300 bytes) is not a whole number of 1 or more"},
    };
    for (const Row& row : rows) {
        auto parsed = Parse(row.args);
        // A row that parses ends the test here, as there is no error to read. A wrong message
        // below only marks a failure, and the remaining rows are still checked.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << row.message;
        EXPECT_EQ(std::get<UsageError>(parsed).message, row.message);
    }
    EXPECT_EQ(CommandLine::UsageStatus, 2);
    // Removed only after the loop, because the --data-dir row needs an existing file to refuse.
    fs::remove(file);
}

TEST(CommandLineTest, TheFlagsOfUnattendedRunsSetTheirOptions) {
    const fs::path script = fs::temp_directory_path() / "longshot-cli-script.txt";
    // The script is read by the program, so its file must exist for --script to be accepted. The
    // trace and the record are outputs, for which an existing folder is enough.
    std::ofstream(script) << "@1 release\n";
    const std::string trace = (fs::temp_directory_path() / "trace.jsonl").string();
    const std::string record = (fs::temp_directory_path() / "record.txt").string();
    // Joined with an equals sign, so that form is tried with a path as well.
    const std::string recordFlag = "--record=" + record;
    const std::string scriptText = script.string();
    auto parsed = Parse({"--trace", trace, "--trace-no-real-time", "--script", scriptText, recordFlag,
                         "--until-level-end", "--expect-victory"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    const Options& o = std::get<Options>(parsed);
    EXPECT_EQ(o.trace, fs::path(trace));
    // The flag is a negative one: giving it turns off an option that is on by default, as the
    // plain command line below shows.
    EXPECT_FALSE(o.traceRealTime);
    EXPECT_EQ(o.script, script);
    EXPECT_EQ(o.record, fs::path(record));
    EXPECT_TRUE(o.untilLevelEnd);
    EXPECT_TRUE(o.expectVictory);
    const Options plain = std::get<Options>(Parse({}));
    EXPECT_TRUE(plain.traceRealTime) << "the real time is in the trace unless left out";
    // For the trace, the script and the record this asks whether a path was set at all.
    EXPECT_FALSE(plain.untilLevelEnd || plain.expectVictory || plain.trace || plain.script || plain.record);
    fs::remove(script);
}

TEST(CommandLineTest, StreamOutputsIsOffUnlessAskedFor) {
    // Both command lines have --headless, so the second differs only by the flag under test, and
    // being headless alone is shown not to switch it on.
    const auto plain = Parse({"--headless"});
    ASSERT_TRUE(std::holds_alternative<Options>(plain));
    EXPECT_FALSE(std::get<Options>(plain).streamOutputs);
    const auto asked = Parse({"--headless", "--stream-outputs"});
    ASSERT_TRUE(std::holds_alternative<Options>(asked)) << std::get<UsageError>(asked).message;
    EXPECT_TRUE(std::get<Options>(asked).streamOutputs);
}

TEST(CommandLineTest, TheUsageNamesEveryFlag) {
    const std::string usage = CommandLine::Usage();
    // Flags that take a value are listed with their placeholder, which fixes that part of the
    // usage text too. It also makes the search stricter: "--trace FILE" is not satisfied by the
    // line for --trace-no-real-time.
    for (const char* flag : {"--help", "--version", "--data-dir DIR", "--content DIR", "--window WxH", "--fullscreen",
                             "--headless", "--seed N", "--developer", "--screenshot FILE", "--frames N", "--fixed-dt S",
                             "--autoplay N", "--trace FILE", "--trace-no-real-time", "--script FILE", "--record FILE",
                             "--until-level-end", "--expect-victory", "--render-scale S"}) {
        // The flag is added to the message because the loop shares one check, and a failure would
        // not otherwise say which entry is absent.
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
