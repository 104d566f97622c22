// Reading input scripts, and the recorder's lines read back as the input they came from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "app/InputScript.h"
#include "engine/core/Keyboard.h"
#include "engine/core/World.h"
#include "engine/platform/InputMapper.h"

namespace {

using app::InputScript;

// Each case holds one fault. The error must carry the line's number both as a field and as the
// prefix of its message, and contain the words given here.
TEST(InputScriptTest, AMalformedLineIsNamedByItsNumberAndWhatIsWrong) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"@1 down mouse 1 2\njump mouse 1 2\n", 2, "line 2: 'jump' is not a command"},
        {"@0 down mouse 1 2\n", 1, "'@0' is not a frame number of 1 or more"},
        {"@20 down mouse 1 2\n@10 up mouse 1 2\n", 2, "'@10' is earlier than a line before it"},
        {"@1.5x down mouse 1 2\n", 1, "'@1.5x' is not a frame number"},
        {"# c\n\n@1 down mouse 1\n", 3, "missing the screen y"},
        {"down pen 1 2\n", 1, "'pen' is not a pointer"},
        {"down finger -1 1 2\n", 1, "'-1' is not a finger number"},
        {"move mouse at\n", 1, "missing the widget's path"},
        {"up mouse 1 2 3\n", 1, "unexpected '3' at the end"},
        {"drag mouse 1 2 3 4\n", 1, "expected 'to' after the drag's start, not '3'"},
        {"drag mouse 1 2 to 3 4 over 0\n", 1, "'0' is not a number of frames of 1 or more"},
        {"key Jump press\n", 1, "'Jump' is not a key"},
        {"key Space hold\n", 1, "'hold' is not down, up or press"},
        {"wait soon\n", 1, "'soon' is not a number of frames"},
        {"@5 wait 3\n", 1, "a wait takes no stamp"},
        {"capture\n", 1, "missing the file to capture to"},
        {"move mouse at \"Screens/Hud\n", 1, "a quote is not closed"},
        {"down mouse nan 2\n", 1, "'nan' is not a screen x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = InputScript::Parse(c.text);
        // `Parse` returns either a script or an error; `get_if` gives null when it holds the
        // script.
        const auto* error = std::get_if<InputScript::ParseError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        // `rfind` with position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(error->message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error->message;
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
    }
}

TEST(InputScriptTest, StampsWaitsDragsAndPressesBecomeTimedActions) {
    // Six lines give ten actions: the drag makes six, the key press two, and the move and release
    // one each. The two waits make none of their own.
    const auto parsed = InputScript::Parse(
        "@10 drag finger 2 0 0 to 100 50 over 4   # a swipe\n"
        "wait 3\n"
        "wait 0.5s\n"
        "key Space press\n"
        "@2.5s move mouse at \"Screens/Hud/Fire Button\"\n"
        "release\n");
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<InputScript::ParseError>(parsed).message;
    const auto& actions = std::get<InputScript>(parsed).Actions();
    // down + 4 moves + up, key down + key up, move, release.
    ASSERT_EQ(actions.size(), 10u);
    EXPECT_EQ(actions[0].op, InputScript::Op::Down);
    // Only the first action of the drag carries the stamp; the moves after it are timed relative
    // to the action before them.
    EXPECT_EQ(actions[0].atFrame, 10);
    EXPECT_FALSE(actions[0].mouse);
    EXPECT_EQ(actions[0].finger, 2);
    // Over 4 frames the fractions are 0.25, 0.5, 0.75 and 1, so the last move lands on the drag's
    // end point. With the down on frame 10, the moves fall on frames 11 to 14.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(actions[i].op, InputScript::Op::Move);
        EXPECT_EQ(actions[i].afterFrames, 1) << "one step a frame";
        EXPECT_FLOAT_EQ(actions[i].fraction, static_cast<float>(i) / 4.0f);
    }
    EXPECT_EQ(actions[5].op, InputScript::Op::Up);
    EXPECT_EQ(actions[5].afterFrames, 0) << "lifted on the last step's frame";
    EXPECT_EQ(actions[6].op, InputScript::Op::Key);
    // Both waits before the key line add up on its first action: 3 frames from one and 0.5 seconds
    // from the other.
    EXPECT_EQ(actions[6].afterFrames, 3);
    EXPECT_DOUBLE_EQ(actions[6].afterSeconds, 0.5);
    EXPECT_TRUE(actions[6].keyDown);
    EXPECT_FALSE(actions[7].keyDown);
    // A press is a down and then an up one frame later, so the key is held for a frame.
    EXPECT_EQ(actions[7].afterFrames, 1);
    EXPECT_EQ(actions[8].atSeconds, 2.5);
    EXPECT_TRUE(actions[8].where.widget);
    // The quotes let the path hold a space and are not part of it.
    EXPECT_EQ(actions[8].where.path, "Screens/Hud/Fire Button");
    EXPECT_EQ(actions[9].op, InputScript::Op::Release);
    EXPECT_EQ(actions[9].line, 6);
}

// Each limit on what a script may ask of a run, refused with its line and its bound; and
// the largest value inside each bound still read.
TEST(InputScriptTest, WorkAScriptAsksForIsBoundedAndAValueBeyondItsBoundIsNamedWithTheBound) {
    struct Case {
        std::string text;
        // 0 means the script must be accepted; any other value is the line the error must name.
        int line;
        const char* message;  // empty: the script is read
    };
    std::string waitsPastTheEnd;
    for (int i = 0; i < 22; ++i) waitsPastTheEnd += "wait 100000\n";
    // Bounds apply to the running total as well as to single values. A drag stamped 1,079,000 over
    // 3,600 frames would end at 1,082,600, so it is refused although both numbers are allowed
    // alone. In the same way 18,000 s is accepted, but one more second after it is not.
    const Case cases[] = {
        {"drag mouse 0 0 to 1 1 over 100000000\n", 1, "'100000000' is not a number of frames of 1 or more (1 to 3,600)"},
        {"drag mouse 0 0 to 1 1 over 3600\n", 0, ""},
        {"wait 100000000\n", 1, "(0 to 1,080,000)"},
        {waitsPastTheEnd, 11, "the script reaches past frame 1,080,000"},
        {"@1080000 down mouse 1 1\n", 0, ""},
        {"@1080000 down mouse 1 1\nwait 1\nup mouse 1 1\n", 2, "the script reaches past frame 1,080,000"},
        {"@1080001 down mouse 1 1\n", 1, "(1 to 1,080,000)"},
        {"@1000000 drag mouse 0 0 to 1 1 over 3600\n@1079000 drag mouse 0 0 to 1 1 over 3600\n", 2, "reaches past frame"},
        {"@18001s down mouse 1 1\n", 1, "'@18001s' is not a game time (0 to 18,000 s)"},
        {"wait 18000s\nwait 1s\n", 2, "reaches past 18,000 s of game time"},
        {"down mouse 1e300 1\n", 1, "'1e300' is not a screen x (pixels, from -163,840 to 163,840)"},
        {"down mouse 1 -1e300\n", 1, "'-1e300' is not a screen y (pixels, from -163,840 to 163,840)"},
        {"down mouse inf 1\n", 1, "is not a screen x"},
        {"down mouse 163840 -163840\n", 0, ""},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters because the script of 22 waits would flood the trace.
        SCOPED_TRACE(c.text.substr(0, 80));
        const auto parsed = InputScript::Parse(c.text);
        const auto* error = std::get_if<InputScript::ParseError>(&parsed);
        if (c.line == 0) {
            // The message is evaluated only when this check fails, and then `error` is not null.
            EXPECT_EQ(error, nullptr) << error->message;
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
    }
}

TEST(InputScriptTest, AScriptOfMoreActionsThanTheBoundIsRefusedOnTheLineThatPassesIt) {
    std::string text;
    // Each press makes two actions, so half of `MaxActions` lines fills the script exactly to its
    // bound, which must still be accepted.
    for (std::size_t i = 0; i < InputScript::MaxActions / 2; ++i) text += "key A press\n";
    const auto full = InputScript::Parse(text);
    ASSERT_TRUE(std::holds_alternative<InputScript>(full)) << std::get<InputScript::ParseError>(full).message;
    EXPECT_EQ(std::get<InputScript>(full).Actions().size(), InputScript::MaxActions);
    text += "release\n";
    const auto parsed = InputScript::Parse(text);
    const auto* error = std::get_if<InputScript::ParseError>(&parsed);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, static_cast<int>(InputScript::MaxActions / 2 + 1));
    EXPECT_NE(error->message.find("more than 1,000,000 actions"), std::string::npos) << error->message;
}

// What a message quotes from a line is cut short, and bytes a terminal would act on (a NUL,
// an escape sequence) are shown as escapes.
TEST(InputScriptTest, AQuotedWordInAMessageIsCutShortAndItsControlBytesEscaped) {
    std::string line = "jump";
    // Added as a single char, since a NUL inside a string literal would end the text being
    // appended.
    line += '\0';
    line += "\x1b[2J\x07";
    // The word is now 4 + 1 + 4 + 1 + 10,000,000 = 10,000,010 bytes long, the size the message
    // must report.
    line += std::string(10'000'000, 'a');
    line += " mouse 1 1\n";
    const auto parsed = InputScript::Parse(line);
    const auto* error = std::get_if<InputScript::ParseError>(&parsed);
    ASSERT_NE(error, nullptr);
    // The limit covers the whole message, so its length must not grow with the word it quotes.
    EXPECT_LT(error->message.size(), 300u) << error->message.substr(0, 300);
    EXPECT_EQ(error->message.find('\0'), std::string::npos);
    EXPECT_EQ(error->message.find('\x1b'), std::string::npos);
    EXPECT_EQ(error->message.find('\x07'), std::string::npos);
    // Only the control bytes become escapes; the printable `[2J` after the escape byte stays as it
    // is.
    EXPECT_NE(error->message.find("'jump\\x00\\x1b[2J\\x07aaa"), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("...' (10000010 bytes) is not a command"), std::string::npos) << error->message;
}

/// Collects what reaches a mapper.
struct Tap {
    std::vector<engine::RawInput> seen;
    void Attach(engine::InputMapper& mapper) {
        // The listener keeps a pointer to this object, so a `Tap` must not move or go away while
        // its mapper still delivers input.
        mapper.SetListener([this](const engine::RawInput& raw) { seen.push_back(raw); });
    }
};

// Makes the full round trip: input to a mapper, recorded as text, parsed as a script, and played
// into a second mapper, where kind, frame and position must match the first.
TEST(InputScriptTest, TheRecorderWritesWhatTheMapperGetsAndPlayingItBackGivesTheSameInput) {
    engine::World world;
    engine::InputMapper mapper(world);
    // A temporary file that the C library removes once it is closed. The test opens and closes it;
    // the recorder only writes to it.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner block ends the recorder's life before the file is rewound and read.
        app::ScriptRecorder recorder(mapper, file);
        // Sets the frame stamped on the lines that follow, until the next call changes it.
        recorder.SetFrame(3);
        mapper.MouseDown({10.25f, 20.0f});
        // Values with many digits, which would come back changed if the recorder rounded them when
        // writing.
        mapper.MouseMove({11.123456f, 21.987654f});
        mapper.MouseUp({12.0f, 22.0f});
        recorder.SetFrame(7);
        mapper.FingerDown(9101, {1140.0f, 140.0f});
        mapper.FingerMove(9101, {1112.29541f, 183.094528f});
        mapper.KeyDown(engine::Key::Space);
        mapper.KeyUp(engine::Key::Space);
        recorder.SetFrame(9);
        // Finger 9101 is still down here, so there is a lift to make, and the recorder must leave
        // it out.
        mapper.ReleaseAll();  // one line, not the lifts it makes
    }
    std::rewind(file);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) text += buffer;
    std::fclose(file);
    EXPECT_NE(text.find("@3 down mouse 10.25 20\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@7 key Space up\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@9 release\n"), std::string::npos) << text;

    const auto parsed = InputScript::Parse(text);
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<InputScript::ParseError>(parsed).message;
    const InputScript& script = std::get<InputScript>(parsed);

    // Played into a fresh mapper frame by frame, the same input arrives in the same frames.
    engine::World replayWorld;
    // A new world and mapper, so nothing held or recorded in the first half can affect the replay.
    engine::InputMapper replay(replayWorld);
    Tap tap;
    tap.Attach(replay);
    app::ScriptPlayer player(script, replayWorld, replay, nullptr);
    std::vector<int> frames;
    // Runs past frame 9, the last one recorded, so that the player can report it has finished.
    for (int frame = 1; frame <= 12; ++frame) {
        // Whatever `tap` gains during `BeforeStep` belongs to this frame; one entry is stored for
        // each input, which keeps `frames` in step with `tap.seen`.
        const std::size_t before = tap.seen.size();
        // An empty string means the step met no error.
        ASSERT_EQ(player.BeforeStep(frame, frame / 60.0), "");
        for (std::size_t i = before; i < tap.seen.size(); ++i) frames.push_back(frame);
    }
    EXPECT_TRUE(player.Finished());
    ASSERT_EQ(tap.seen.size(), 8u);
    EXPECT_EQ(frames, (std::vector<int>{3, 3, 3, 7, 7, 7, 7, 9}));
    using Kind = engine::RawInput::Kind;
    // Three mouse inputs, two finger inputs, two key inputs and one release make the eight. A lift
    // recorded beside the release would make nine.
    const Kind kinds[] = {Kind::MouseDown, Kind::MouseMove, Kind::MouseUp, Kind::FingerDown,
                          Kind::FingerMove, Kind::KeyDown,   Kind::KeyUp,   Kind::ReleaseAll};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(tap.seen[i].kind, kinds[i]) << i;
    // Positions come back exactly, float for float.
    EXPECT_EQ(tap.seen[1].position.x, 11.123456f);
    // Compared with `EXPECT_EQ`, not `EXPECT_FLOAT_EQ`, so even a difference in the last bit
    // fails.
    EXPECT_EQ(tap.seen[1].position.y, 21.987654f);
    EXPECT_EQ(tap.seen[4].position.x, 1112.29541f);
    EXPECT_EQ(tap.seen[4].finger, 9101);
    EXPECT_EQ(tap.seen[5].key, engine::Key::Space);
}

TEST(InputScriptTest, AWidgetThatIsNotInTheSceneStopsThePlayWithTheLine) {
    // Parsing accepts any path because it has no scene to check against; the missing widget shows
    // only when the action is played.
    const auto parsed = InputScript::Parse("@2 down mouse at Nowhere/Button\n");
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed));
    engine::World world;
    engine::InputMapper mapper(world);
    app::ScriptPlayer player(std::get<InputScript>(parsed), world, mapper, nullptr);
    EXPECT_EQ(player.BeforeStep(1, 0.0), "") << "not due yet";
    // The path is looked up once the action is due, on frame 2, and the error names the script's
    // line, not the frame.
    EXPECT_EQ(player.BeforeStep(2, 1.0 / 60.0), "line 1: no object 'Nowhere/Button' in the scene");
}

}  // namespace
