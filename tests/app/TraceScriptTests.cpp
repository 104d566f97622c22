// Scripts, recordings and the event trace of the built program, on the shipped content: what a
// studio's machine runs to play the levels on every change.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Plays the shipped content in the built program from scripts, recordings or its own bot, and
// judges the runs by exit status, printed text and the event trace, a file with one JSON object
// per line. Tests write a script into the fixture's folder, Start runs the program to its end, and
// Slurp and Lines bring the trace back for checking. Runs that are compared share a seed and leave
// real time out of the trace, and each starts with its own data folder, so that only the input can
// make a difference.
const fs::path kExecutable = LONGSHOT_EXECUTABLE;
const fs::path kShipped = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

// Fires one shot on level 1: a tap dismisses the main menu at frame 60, the thumb goes down
// on the fire button at frame 120 and comes up 60 frames later, at frame 180.
constexpr const char* kOneShot =
    "# one shot\n"
    "@60 down mouse 640 500\n"
    "@62 up mouse 640 500\n"
    "@120 down finger 0 at Screens/Hud/FireButton\n"
    "wait 60\n"
    "up finger 0 at Screens/Hud/FireButton\n"
    "wait 60\n";

struct Outcome {
    // Keeps -1 when the command did not end by a normal exit.
    int status = -1;
    std::string out;
    std::string err;
};

// Reads in binary so that the comparisons byte for byte see the file as written. A missing file
// gives an empty string, so tests check for content before they rely on it.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A line that is not JSON throws, which fails the test. Empty text gives an empty list, so a loop
// over it would check nothing; that is why callers assert that there are lines or count what they
// find.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class TraceScriptTest : public ::testing::Test {
protected:
    TraceScriptTest() {
        // The process id and test name keep tests running at the same time apart.
        folder = fs::temp_directory_path() / ("longshot-trace-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~TraceScriptTest() override { fs::remove_all(folder); }

    fs::path Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that closes here, so the script is complete before a program
        // is started on it.
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }
    /// Runs the program headless on the shipped content with fresh saved progress in `data`.
    Outcome Start(const std::string& arguments, const std::string& data = "data") const {
        // Runs given different names for data do not see each other's saved progress. A second run
        // with the same name would go on from what the first one saved.
        fs::create_directories(folder / data);
        // These two files are shared by all runs of a test and overwritten by each, so they are
        // read into the result before Start returns.
        const fs::path out = folder / "out.txt";
        const fs::path err = folder / "err.txt";
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-driver '" +
                                    kExecutable.string() + "' --headless --content '" + kShipped.string() +
                                    "' --data-dir '" + (folder / data).string() + "' " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        Outcome run;
        // std::system hands back a wait status, from which the exit code may be taken only after a
        // normal exit.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }
    // Quotes the path for the shell, ready to be joined into the arguments.
    std::string In(const std::string& name) const { return "'" + (folder / name).string() + "'"; }

    fs::path folder;
};

TEST_F(TraceScriptTest, TwoThumbsFireOnceAndTheShotIsHeard) {
    // One thumb raises the scope on the fire button; the other comes down on the look area
    // to aim while the scope rises. Lifting the fire thumb fires; lifting the aiming thumb
    // after it, while the scope is still up, fires nothing more.
    Write("thumbs.txt",
          "@60 down mouse 640 500\n"
          "@62 up mouse 640 500\n"
          "@120 down finger 0 at Screens/Hud/FireButton\n"
          "@124 down finger 1 at Screens/Hud/LookArea\n"
          "@180 up finger 0 at Screens/Hud/FireButton\n"
          "@186 up finger 1 at Screens/Hud/LookArea\n"
          "wait 90\n");
    const Outcome run = Start("--seed 1 --script " + In("thumbs.txt") + " --trace " + In("trace.jsonl") +
                              " --trace-no-real-time");
    ASSERT_EQ(run.status, 0) << run.err;
    int shots = 0;
    int zoomedAtSecondLift = 0;
    std::vector<std::string> sounds;
    std::string state;
    for (const nlohmann::json& line : Lines(Slurp(folder / "trace.jsonl"))) {
        if (line["frame"].get<int>() <= 187 && line["event"] == "gun_state") state = line["state"];
        if (line["event"] == "shot") ++shots;
        if (line["event"] == "sound") sounds.push_back(line["key"]);
    }
    zoomedAtSecondLift = state == "Zoomed" ? 1 : 0;
    EXPECT_EQ(zoomedAtSecondLift, 1) << "the second thumb came up with the scope still up";
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Shot1"), 1) << "one rifle shot heard";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ZoomIn"), 1) << "the scope heard coming up";
}

TEST_F(TraceScriptTest, AScriptThatFiresOneShotGivesTheShotAndTheGunStatesAroundIt) {
    Write("shot.txt", kOneShot);
    const Outcome run = Start("--seed 1 --script " + In("shot.txt") + " --trace " + In("trace.jsonl") + " --trace-no-real-time");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    const std::vector<nlohmann::json> lines = Lines(Slurp(folder / "trace.jsonl"));
    ASSERT_FALSE(lines.empty());

    int previousFrame = 0;
    std::vector<nlohmann::json> shots;
    std::vector<std::string> gunStates;  // from the press on
    std::vector<nlohmann::json> afterShot;
    for (const nlohmann::json& line : lines) {
        // Must stop the test when a key is absent: reading a missing key from a constant JSON
        // object is undefined.
        ASSERT_TRUE(line.contains("frame") && line.contains("time") && line.contains("event")) << line.dump();
        EXPECT_FALSE(line.contains("real")) << "--trace-no-real-time leaves the real time out";
        // Several events may fall in one frame, so equal numbers are fine and only a step back is
        // not.
        EXPECT_GE(line["frame"].get<int>(), previousFrame) << "lines come in the order of frames";
        previousFrame = line["frame"].get<int>();
        const std::string event = line["event"];
        if (event == "shot") shots.push_back(line);
        // States before frame 120 belong to the gun's start and would spoil the exact sequence
        // expected below.
        if (event == "gun_state" && line["frame"].get<int>() >= 120) gunStates.push_back(line["state"]);
        // Counts only outcomes that come after a shot in the trace, so one that came before it
        // would leave the list empty.
        if (!shots.empty() && (event == "miss" || event == "hit")) afterShot.push_back(line);
    }
    // After the loop this holds the frame of the last line in the trace.
    EXPECT_LE(previousFrame, 240) << "the run ends with the script's last wait (frame 180 + 60)";

    ASSERT_EQ(shots.size(), 1u) << "one lift of the thumb, one shot";
    EXPECT_EQ(shots[0]["frame"], 180) << "the thumb came up before frame 120 + 60";
    EXPECT_NEAR(shots[0]["time"].get<double>(), 180.0 / 60.0, 1e-4) << "180 frames of 1/60 s";
    // Press: the scope comes up; release with the scope up: the shot, then it comes down.
    const std::vector<std::string> expected{"ZoomingIn", "Zoomed", "ZoomingOut", "Idle"};
    // The whole sequence is compared, so a missing, repeated or extra state fails as well as a
    // wrong one.
    EXPECT_EQ(gunStates, expected);
    ASSERT_EQ(afterShot.size(), 1u) << "the shot ends in exactly one miss or hit";
    EXPECT_GT(afterShot[0]["frame"].get<int>(), 180) << "the bullet takes time to fly";

    // The tap at frame 60 dismissed the main menu and the level started.
    bool started = false;
    for (const nlohmann::json& line : lines) {
        // The name is read only once the event is known to be analytics, since other events need
        // not carry that key.
        if (line["event"] == "analytics" && line["name"] == "level_start") {
            started = true;
            EXPECT_EQ(line["frame"], 60);
        }
    }
    EXPECT_TRUE(started);
    // The three enemies of level 1 stand unaware until the shot rings out, then react to it.
    int agents = 0;
    int reactedAfterShot = 0;
    for (const nlohmann::json& line : lines) {
        if (line["event"] == "agent") {
            ++agents;
            EXPECT_EQ(line["state"], "UnawareOfSniper") << line.dump();
            EXPECT_EQ(line["civil"], false) << line.dump();
        }
        if (line["event"] == "agent_state" && line["state"] == "FirstShotReact") {
            // A reaction at frame 180 itself is allowed, the frame in which the shot is fired.
            EXPECT_GE(line["frame"].get<int>(), 180) << line.dump();
            ++reactedAfterShot;
        }
    }
    EXPECT_EQ(agents, 3);
    // Equal to the number of agents, provided each reacts once; a second reaction by one of them
    // would make it 4.
    EXPECT_EQ(reactedAfterShot, 3);
    EXPECT_EQ(lines[0]["event"], "scene");
    EXPECT_EQ(lines[0]["name"], "Loading");
}

TEST_F(TraceScriptTest, TheTraceCarriesTheRealTimeUnlessToldNot) {
    // Any short script will do here, as only the form of the lines is checked. The script's end
    // also ends the run.
    Write("shot.txt", "@30 key Space press\n");
    // The same kind of run as the others but without --trace-no-real-time, so that the default is
    // what is tested.
    const Outcome run = Start("--seed 1 --script " + In("shot.txt") + " --trace " + In("trace.jsonl"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> lines = Lines(Slurp(folder / "trace.jsonl"));
    ASSERT_FALSE(lines.empty());
    for (const nlohmann::json& line : lines) EXPECT_TRUE(line.contains("real") && line["real"].is_number()) << line.dump();
}

TEST_F(TraceScriptTest, ARecordedBotRunReplaysByteForByteAndAnotherSeedPlaysDifferently) {
    // The bot's touches are recorded as a script while the trace is written.
    const Outcome bot = Start("--seed 1 --autoplay 1 --record " + In("bot.txt") + " --trace " + In("bot.jsonl") +
                              " --trace-no-real-time",
                          "data-bot");
    ASSERT_EQ(bot.status, 0) << bot.err;
    // The bot's run goes on for a frame after the victory window opens, where the coin count
    // starts ticking; a replay bounded by the level's end stops at the window. Both are
    // compared up to it.
    const auto untilWindow = [](const std::string& trace) {
        const std::size_t at = trace.find("\"window\":\"victory\"");
        return at == std::string::npos ? trace : trace.substr(0, trace.find('\n', at) + 1);
    };
    const std::string original = untilWindow(Slurp(folder / "bot.jsonl"));
    ASSERT_NE(original.find("\"window\":\"victory\""), std::string::npos) << "the bot won level 1";
    ASSERT_NE(Slurp(folder / "bot.txt").find("down finger"), std::string::npos) << "the bot's fingers were recorded";

    // Played back twice from fresh progress with the same seed: the same trace, byte for byte.
    const std::string replay = "--script " + In("bot.txt") + " --until-level-end --trace-no-real-time --trace ";
    const Outcome first = Start("--seed 1 " + replay + In("first.jsonl"), "data-first");
    const Outcome second = Start("--seed 1 " + replay + In("second.jsonl"), "data-second");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(untilWindow(Slurp(folder / "first.jsonl")), original) << "the recording replays the bot's game";
    EXPECT_EQ(untilWindow(Slurp(folder / "second.jsonl")), original);

    // Another seed moves the figures differently under the same touches.
    const Outcome other = Start("--seed 2 " + replay + In("other.jsonl"), "data-other");
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(untilWindow(Slurp(folder / "other.jsonl")), original);
}

TEST_F(TraceScriptTest, AcrossASceneReloadTheTraceKeepsCountingWhatTheBotReports) {
    const Outcome run = Start("--seed 1 --autoplay 2 --trace " + In("two.jsonl") + " --trace-no-real-time");
    ASSERT_EQ(run.status, 0) << run.err;
    // The bot's summary: "autoplay: 2 of 2 levels won, ... s of game time, S shots, H hits, ..."
    const std::size_t at = run.out.find("autoplay: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    int shots = -1;
    int hits = -1;
    const std::size_t shotsAt = run.out.find("game time, ", at);
    ASSERT_NE(shotsAt, std::string::npos) << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + shotsAt, "game time, %d shots, %d hits", &shots, &hits), 2) << run.out;
    // ... and the main thread's frames: "frames median M ms worst W ms (level L)".
    double median = -1.0, worst = -1.0;
    int worstLevel = -1;
    const std::size_t framesAt = run.out.find("frames median ", at);
    ASSERT_NE(framesAt, std::string::npos) << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + framesAt, "frames median %lf ms worst %lf ms (level %d)", &median, &worst,
                          &worstLevel),
              3)
        << run.out;
    EXPECT_GT(median, 0.0);
    EXPECT_GE(worst, median);
    EXPECT_TRUE(worstLevel == 1 || worstLevel == 2) << "the worst frame fell in one of the two levels played: " << run.out;

    int tracedShots = 0, tracedHits = 0, victories = 0, reloads = 0, gunStarts = 0, saves = 0;
    for (const nlohmann::json& line : Lines(Slurp(folder / "two.jsonl"))) {
        const std::string event = line["event"];
        tracedShots += event == "shot";
        if (event == "hit" && line["health"].get<int>() <= 0) ++tracedHits;  // the bot counts figures struck down
        victories += event == "window" && line["window"] == "victory";
        reloads += event == "scene" && line["reload"] == true;
        gunStarts += event == "gun_state" && line["state"] == "None";
        saves += event == "save";
    }
    EXPECT_EQ(tracedShots, shots) << "the second level's gun is watched as the first's";
    EXPECT_GE(tracedHits, 1);
    EXPECT_LE(tracedHits, hits);
    EXPECT_EQ(victories, 2);
    EXPECT_EQ(reloads, 1) << "the second level is the game scene loaded again";
    EXPECT_EQ(gunStarts, 2) << "one rifle per level load";
    EXPECT_GE(saves, 2) << "each win is saved";
}

TEST_F(TraceScriptTest, ARecordingOfAScriptedRunReplaysToTheSameTrace) {
    Write("shot.txt", kOneShot);
    // The length is fixed at 400 frames for both runs, as is the seed, so the only difference is
    // where the input comes from: the script here, its recording below.
    const Outcome scripted = Start("--seed 3 --frames 400 --script " + In("shot.txt") + " --record " + In("rec.txt") +
                                   " --trace " + In("a.jsonl") + " --trace-no-real-time",
                               "data-a");
    ASSERT_EQ(scripted.status, 0) << scripted.err;
    // Widgets were resolved to points: the recording names none.
    const std::string recording = Slurp(folder / "rec.txt");
    // A widget position is written with ' at ', so its absence shows that plain coordinates were
    // recorded.
    EXPECT_EQ(recording.find(" at "), std::string::npos) << recording;
    // The script has no stamp on this lift. It comes from 120 plus the wait of 60, and the
    // recorder writes the result as a frame number.
    EXPECT_NE(recording.find("@180 up finger 0 "), std::string::npos) << recording;
    const Outcome replayed = Start("--seed 3 --frames 400 --script " + In("rec.txt") + " --trace " + In("b.jsonl") +
                                   " --trace-no-real-time",
                               "data-b");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(Slurp(folder / "b.jsonl"), Slurp(folder / "a.jsonl"));
}

TEST_F(TraceScriptTest, AMalformedLineIsNamedByNumberAndNothingRuns) {
    Write("bad.txt", "# fine so far\n@10 down mouse 100 100\n@20 jump mouse 100 100\n@30 up mouse 100 100\n");
    const Outcome run = Start("--script " + In("bad.txt") + " --trace " + In("trace.jsonl"));
    // A script that cannot be read counts as a usage error, like a bad flag, and not as a game
    // that failed.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 3: 'jump' is not a command"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("bad.txt"), std::string::npos) << "the error names the script";
    EXPECT_FALSE(fs::exists(folder / "trace.jsonl")) << "nothing ran";
    EXPECT_EQ(run.err.find("scene:"), std::string::npos) << "no scene was loaded\n" << run.err;
}

TEST_F(TraceScriptTest, ExpectVictoryFailsALostLevelAndARunThatEndsBeforeTheLevelDoes) {
    // One missed shot alerts the enemies; with no one at the controls they shoot the player down.
    Write("shot.txt", kOneShot);
    // The run should end by itself when the level is lost. The 20000 frames are only a limit,
    // about 333 seconds of game time at 60 frames a second, so that a level that never ends cannot
    // hang the test.
    const Outcome lost = Start("--seed 1 --script " + In("shot.txt") + " --until-level-end --expect-victory --frames 20000 --trace " +
                           In("lost.jsonl") + " --trace-no-real-time");
    EXPECT_EQ(lost.status, 1) << lost.err;
    EXPECT_NE(lost.err.find("--expect-victory: the level was lost"), std::string::npos) << lost.err;
    const std::vector<nlohmann::json> lines = Lines(Slurp(folder / "lost.jsonl"));
    ASSERT_FALSE(lines.empty());
    // The trace stops with the defeat, so no later event may follow this one.
    EXPECT_EQ(lines.back()["event"], "time_scale") << "the defeat window stops the game clock";
    bool defeat = false;
    // Starts above zero, so that a trace without any health event fails the check below.
    int lastHealth = 100;
    for (const nlohmann::json& line : lines) {
        // Each window event overwrites the last, so the defeat window must be the final one shown.
        if (line["event"] == "window") defeat = line["window"] == "defeat";
        if (line["event"] == "player_health") lastHealth = line["health"];
    }
    EXPECT_TRUE(defeat);
    EXPECT_LE(lastHealth, 0) << "the player was shot down";

    // Thirty frames without input are too few to win or lose, which must count as a failure with a
    // message of its own.
    const Outcome unfinished = Start("--seed 1 --frames 30 --expect-victory", "data-unfinished");
    EXPECT_EQ(unfinished.status, 1);
    EXPECT_NE(unfinished.err.find("--expect-victory: the run ended before the level was won or lost"), std::string::npos)
        << unfinished.err;

    // The counterpart to the two failures: the bot wins with the same seed, so the flag does not
    // turn a good run into a failed one.
    const Outcome won = Start("--seed 1 --autoplay 1 --expect-victory", "data-won");
    EXPECT_EQ(won.status, 0) << won.err;
}

}  // namespace
