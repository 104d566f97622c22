// The trace's view of what a player reads and sees change, from runs of the built program on
// the shipped content: the reward and the next-rifle bar, the HUD, hits on the player, the
// view, the windows' words, explosions and what they break, and saves that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

using programrun::Folder;
using programrun::Outcome;
using nlohmann::json;

const std::string kLevel5 = "Levels/Level 5 - Mountain checkpoint";

/// The bot's four first levels from fresh progress, shared by the tests that read them.
class TraceEventsTest : public ::testing::Test {
protected:
    // One run of the program serves all tests of the fixture, so a test must read `bot` and leave
    // it unchanged. The folder comes first because the run is started through it.
    static void SetUpTestSuite() {
        folder = std::make_unique<Folder>("trace-events");
        bot = std::make_unique<Outcome>(folder->Start("--autoplay 4 --seed 1"));
    }
    static void TearDownTestSuite() {
        bot.reset();
        folder.reset();
    }
    void SetUp() override { ASSERT_EQ(bot->status, 0) << bot->err; }

    /// Index in the trace of each line of `event` (with `key` == `value` when given).
    static std::vector<std::size_t> Where(const std::string& event, const char* key = nullptr, const json& value = nullptr) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < bot->trace.size(); ++i) {
            const json& line = bot->trace[i];
            // A line that lacks `key` yields null here and so fails to match a non-null value. A
            // caller that names a key must pass a value too, or the lines without that key would
            // match.
            if (line["event"] == event && (key == nullptr || line.value(key, json()) == value)) at.push_back(i);
        }
        return at;
    }

    static std::unique_ptr<Folder> folder;
    static std::unique_ptr<Outcome> bot;
};

std::unique_ptr<Folder> TraceEventsTest::folder;
std::unique_ptr<Outcome> TraceEventsTest::bot;

TEST_F(TraceEventsTest, EachVictoryTracesItsRewardAsDrawnAndPaidBeforeTheCount) {
    const std::vector<std::size_t> victories = Where("window", "window", "victory");
    const std::vector<json> rewards = bot->Events("reward");
    ASSERT_EQ(victories.size(), 4u);
    ASSERT_EQ(rewards.size(), 4u);
    // The payouts behind these balances are 500, 550, 610 and 420. They belong to this run's seed
    // 1, while the range and sum checks in the loop name no exact amounts.
    const int balances[] = {500, 1050, 1660, 2080};  // what the bot prints after each level
    // Fresh progress has no coins. Each pass carries the balance on, so a payment lost or made
    // twice between two wins breaks the chain.
    int before = 0;
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        SCOPED_TRACE("victory " + std::to_string(i + 1));
        const json& r = rewards[i];
        EXPECT_EQ(r["frame"], bot->trace[victories[i]]["frame"]) << "drawn as the window opens";
        const int level = r["level_reward"];
        const int bonus = r["headshot_reward"];
        // Both parts are whole tens. For the first win, 500 in all with a bonus of 80 to 210
        // leaves 290 to 420 for the level, well within its range.
        EXPECT_TRUE(level >= 200 && level <= 490 && level % 10 == 0) << level;
        EXPECT_TRUE(bonus >= 80 && bonus <= 210 && bonus % 10 == 0) << bonus;
        EXPECT_EQ(r["coins_before"], before);
        EXPECT_EQ(r["coins_after"], before + level + bonus);
        EXPECT_EQ(r["coins_after"], balances[i]);
        before = r["coins_after"];
    }
}

TEST_F(TraceEventsTest, TheNextRifleBarFollowsTheWinsAndTheThirdOpensTheNewRifleWindow) {
    const std::vector<json> progress = bot->Events("progress");
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[3]["rifle"], "Longshot") << "after the second rifle, the third";
    // The fourth win starts the next bar from empty: 0.34, not 0.36, so the 0.02 by which the
    // third win overshot is not carried over.
    EXPECT_NEAR(progress[3]["stored"].get<float>(), 0.34f, 1e-4);
    // Each win adds 0.34. Two wins give 0.68; the third would give 1.02, so the bar is drawn to
    // 1.0 and the stored share goes back to 0 for the next rifle.
    const float starts[] = {0.0f, 0.34f, 0.68f};
    const float ends[] = {0.34f, 0.68f, 1.0f};
    const float stored[] = {0.34f, 0.68f, 0.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("win " + std::to_string(i + 1));
        EXPECT_TRUE(progress[i]["shown"].get<bool>());
        EXPECT_EQ(progress[i]["rifle"], "Marksman") << "the second rifle is earned first";
        EXPECT_NEAR(progress[i]["start"].get<float>(), starts[i], 1e-4);
        EXPECT_NEAR(progress[i]["end"].get<float>(), ends[i], 1e-4);
        EXPECT_NEAR(progress[i]["stored"].get<float>(), stored[i], 1e-4);
    }
    const std::vector<json> rifle = bot->Events("window", [](const json& l) { return l["window"] == "new_rifle"; });
    ASSERT_EQ(rifle.size(), 1u) << "only the third win earns a rifle";
    EXPECT_EQ(rifle[0]["rifle"], "Marksman");
    const std::vector<std::size_t> victories = Where("window", "window", "victory");
    // The announcement opens once the bar has filled, about a second after the window.
    const double opened = bot->trace[victories[2]]["time"];
    // Index 2 is the third win. If its victory window opened at 100.0 s, the announcement must
    // open between 100.9 and 101.1 s.
    EXPECT_GT(rifle[0]["time"].get<double>(), opened + 0.9);
    EXPECT_LT(rifle[0]["time"].get<double>(), opened + 1.1);
}

TEST_F(TraceEventsTest, TheHudLinesShowTheCountersAndTheLabelsCountingUpToTheReward) {
    const std::vector<std::size_t> victories = Where("window", "window", "victory");
    const std::vector<json> rewards = bot->Events("reward");
    ASSERT_EQ(victories.size(), 4u);  // the run ends as the fourth opens: three counts to read
    const int enemies[] = {3, 4, 5};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        // The last HUD line before the victory shows every enemy down; the ones after it
        // count the labels up to the exact reward, with the level's dot reached.
        json last;
        // The scan starts at the top of the trace, yet the last match wins, so lines from earlier
        // levels are overwritten by those of this level.
        for (std::size_t at = 0; at < victories[i]; ++at) {
            if (bot->trace[at]["event"] == "hud") last = bot->trace[at];
        }
        const std::string all = std::to_string(enemies[i]) + " / " + std::to_string(enemies[i]);
        EXPECT_EQ(last.value("kills", ""), all);
        json final;
        // A scene line marks the next level being loaded. Without stopping there, `final` would
        // end up as a HUD line of a later level, with labels that belong to another win.
        for (std::size_t at = victories[i]; at < bot->trace.size() && bot->trace[at]["event"] != "scene"; ++at) {
            if (bot->trace[at]["event"] == "hud") final = bot->trace[at];
        }
        // The HUD line carries the label's text, so the numbers are turned into strings to
        // compare. The empty default makes an absent label fail the check rather than throw.
        EXPECT_EQ(final.value("level_reward", ""), std::to_string(rewards[i]["level_reward"].get<int>()));
        EXPECT_EQ(final.value("headshot_reward", ""), std::to_string(rewards[i]["headshot_reward"].get<int>()));
        EXPECT_EQ(final.value("coins", ""), std::to_string(rewards[i]["coins_after"].get<int>()));
        EXPECT_EQ(final.value("dots", -1), static_cast<int>(i) + 1);
    }
    // A shot takes a round off the magazine row.
    bool roundGone = false;
    for (const json& hud : bot->Events("hud")) roundGone = roundGone || (hud.contains("bullets") && hud["bullets"] == 4);
    EXPECT_TRUE(roundGone) << "no HUD line showed the magazine after a shot";
}

TEST_F(TraceEventsTest, EveryBulletThatHitsThePlayerHasALineWithItsDamageSourceAndHealthLeft) {
    const std::vector<json> hits = bot->Events("player_hit");
    ASSERT_FALSE(hits.empty()) << "the enemies hit the bot on these levels";
    // The test keeps its own count of health and checks the trace against it. A hit of 10 at full
    // health must be traced with 90 left, and a second with 80.
    int health = 100;
    double lastScene = 0.0;
    // The whole trace is walked, not just `hits`, because the scene lines between the hits tell
    // when health starts again at 100.
    for (const json& line : bot->trace) {
        if (line["event"] == "scene") {
            health = 100;
            lastScene = line["time"];
        }
        if (line["event"] != "player_hit") continue;
        EXPECT_GT(line["damage"].get<int>(), 0);
        health -= line["damage"].get<int>();
        EXPECT_EQ(line["health"], health) << "at " << line["time"] << " (level started at " << lastScene << ")";
        // The shooter stands in the level below the firing position, tens of units away.
        const json& from = line["from"];
        EXPECT_LT(from[1].get<float>(), 5.0f) << "the source is no enemy's gun";
    }
}

TEST_F(TraceEventsTest, TheViewIsTracedWhenItSettlesWithTheScopesFieldOfView) {
    const std::vector<json> views = bot->Events("camera");
    ASSERT_FALSE(views.empty());
    // The level's first view is the firing position's authored pitch (level 1: 15.642 down),
    // written to a hundredth of a degree.
    EXPECT_NEAR(views[0]["pitch"].get<double>(), 15.64, 1e-9);
    EXPECT_NEAR(views[0]["yaw"].get<double>(), 0.0, 1e-9);
    const float normal = views[0]["fov"];
    bool zoomed = false;
    bool turned = false;
    for (std::size_t i = 1; i < views.size(); ++i) {
        EXPECT_NE(views[i]["frame"], views[i - 1]["frame"]) << "two views in one frame";
        // Less than half the normal field of view counts as zoomed: from 60 degrees, anything
        // under 30. One such view in the run is enough, as the flag stays set.
        zoomed = zoomed || views[i]["fov"].get<float>() < normal * 0.5f;
        turned = turned || std::abs(views[i]["yaw"].get<float>() - views[0]["yaw"].get<float>()) > 1.0f;
    }
    EXPECT_TRUE(zoomed) << "no view through the raised scope";
    EXPECT_TRUE(turned) << "no view after a drag";
}

TEST(TraceEventsRunTest, ABarrelShotTracesTheExplosionAndWhatItBreaks) {
    Folder folder("trace-barrel");
    // This test needs a certain level, so it writes its own progress instead of using the bot's
    // run. The save must be in place before Start. Level 4 counted from zero is Level 5.
    folder.Save("data", R"({"coins":0,"currentLevel":4,"currentWeapon":1,"nextWeaponProgress":0.0,"unlockedWeapons":[1]})");
    // The last wait keeps the program running for 60 frames, one second of game time, after the
    // shot, so the blast and what falls later reach the trace.
    folder.Write("s.txt", programrun::Script("@70 " + programrun::LookAndFire(kLevel5 + "/Barrels/Barrel 2") + "wait 60\n"));
    const Outcome run = folder.Start("--seed 1 --script " + folder.In("s.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> blasts = run.Events("explosion");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]["object"], kLevel5 + "/Barrels/Barrel 2");
    EXPECT_EQ(blasts[0]["radius"], 6.0);
    EXPECT_EQ(blasts[0]["force"], 900.0);
    const json& at = blasts[0]["position"];
    // Positions are in the world: 1610.2 less the level's 1600 puts the barrel 10.2 along within
    // it.
    EXPECT_NEAR(at[0].get<float>(), 1610.2f, 1e-3);  // the level stands 1600 units along
    EXPECT_NEAR(at[2].get<float>(), 54.0f, 1e-3);
    bool enemy = false;
    for (const json& reached : blasts[0]["reached"]) enemy = enemy || reached == kLevel5 + "/Agents/Enemy 3";
    EXPECT_TRUE(enemy) << "the enemy beside the barrel was not reached";

    // Object and cause must match on the same line, so a thing that broke for another reason does
    // not count.
    const auto broke = [&](const std::string& object, const std::string& cause) {
        return !run.Events("break", [&](const json& l) { return l["object"] == object && l["cause"] == cause; }).empty();
    };
    EXPECT_TRUE(broke(kLevel5 + "/Buildings/House_two_storey 1", "explosion"));
    EXPECT_TRUE(broke(kLevel5 + "/Props/Crate 3", "explosion"));
    EXPECT_TRUE(broke(kLevel5 + "/Buildings/House_two_storey 1/Shatter", "lost support")) << "the upper storey should follow";
    const std::vector<json> layers = run.Events("layer");
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]["object"], kLevel5 + "/Buildings/House_two_storey 1");
    EXPECT_EQ(layers[0]["layer"], "ExplosionDetection");
    EXPECT_EQ(layers[0]["frame"], blasts[0]["frame"]);
}

TEST(TraceEventsRunTest, ACivilianKilledOpensTheDefeatWindowWithItsReason) {
    Folder folder("trace-civilian");
    folder.Save("data", R"({"coins":0,"currentLevel":1,"currentWeapon":1,"nextWeaponProgress":0.0,"unlockedWeapons":[1]})");
    // Four seconds of waiting, 240 frames, leave time for the bullet to land and the defeat window
    // to open.
    folder.Write("s.txt", programrun::Script("@70 " + programrun::LookAndFire("Levels/Level 2 - Harbour/Agents/Civilian 1/Hips/Spine/Head") + "wait 240\n"));
    const Outcome run = folder.Start("--seed 1 --script " + folder.In("s.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> windows = run.Events("window");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]["window"], "defeat");
    EXPECT_EQ(windows[0]["text"], "CIVILIAN KILLED");
}

TEST(TraceEventsRunTest, ProgressThatCannotBeSavedIsTracedAtTheMenuAndAtEachRefusedWrite) {
    Folder folder("trace-blocked");
    folder.Write("not-a-folder", "a file where the data directory should be\n");
    // The data directory is placed below an ordinary file, so the system cannot create it or write
    // in it. The game must still play the level and end with status 0.
    const Outcome run = folder.Start("--autoplay 1 --seed 1", "not-a-folder/data");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> menu = run.Events("save_blocked", [](const json& l) { return l["where"] == "menu"; });
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0]["key"], "dataSaveName");
    EXPECT_NE(menu[0]["reason"].get<std::string>().find("Progress cannot be saved"), std::string::npos);
    const std::vector<json> writes = run.Events("save_blocked", [](const json& l) { return l["where"] == "write"; });
    EXPECT_GE(writes.size(), 2u) << "the win's coins and level are two refused writes";
    for (const json& w : writes) EXPECT_FALSE(w["reason"].get<std::string>().empty());
    EXPECT_TRUE(run.Events("save").empty()) << "a save was traced that never reached the disk";
}

}  // namespace
