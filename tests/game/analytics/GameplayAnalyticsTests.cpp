/*
 * Drives the gameplay analytics component through level starts, level finishes and advert reports,
 * and compares the events that reach the recording client with the expected ones. A start raises
 * the game count, stores it on the device and is remembered; the finish then repeats the count,
 * number, name and loop of that start and adds the result, progress and play time. The tests share
 * that state through one registered instance, which later tests unload scenes around, destroy and
 * replace. The empty data directory of the fixture makes the count start from nothing in each
 * test.
 */
#include "game/analytics/GameplayAnalytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalyticsTestFixture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/storage/KeyValueStore.h"
#include "game/analytics/AnalyticsTypes.h"

namespace game {
namespace {

using engine::AnalyticsParams;

class GameplayAnalyticsTest : public AnalyticsTestFixture {
protected:
    // The instance is looked up again on each call and made if there is none, so a test that
    // prepares the stored count must do so before its first call here.
    GameplayAnalytics& Analytics() { return *GameplayAnalytics::Instance(); }
    // Returns -1 when nothing was ever stored, which keeps that case apart from a stored 0.
    int StoredGamesPlayed() { return engine::KeyValueStore::Default().GetInt("gamesPlayedSaveName", -1); }
};

TEST_F(GameplayAnalyticsTest, FirstLevelStartOnAFreshDeviceReportsCountOneAndStoresIt) {
    // Guards the premise: with a count already stored, the 1 expected below would not show what a
    // fresh device does.
    ASSERT_FALSE(engine::KeyValueStore::Default().HasKey("gamesPlayedSaveName"));
    Analytics().SendLevelStartEventTracker(4, 2, "level_4");

    ASSERT_EQ(_analytics->Events().size(), 1u);
    EXPECT_EQ(_analytics->Last().name, "level_start");
    // Equality compares keys, order and kinds: a string "4" or a reordering fails here.
    EXPECT_EQ(_analytics->Last().params,
              (AnalyticsParams{{"level_count", 1}, {"level_number", 4}, {"level_name", "level_4"}, {"level_loop", 2}}));
    EXPECT_EQ(StoredGamesPlayed(), 1);
}

TEST_F(GameplayAnalyticsTest, EveryRetryOfALevelCountsAsAnotherGame) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Analytics().SendLevelStartEventTracker(1, 1, "level_1");
        Analytics().SendLevelFinishEventTracker("lose", 50);
        const auto& events = _analytics->Events();
        // A start and a finish are sent per attempt, so the start is the last event but one: after
        // attempt 2 there are four events and the start is at index 2.
        const AnalyticsParams& start = events[events.size() - 2].params;
        EXPECT_EQ(*start.Find("level_count"), engine::AnalyticsValue(attempt));
        EXPECT_EQ(*start.Find("level_number"), engine::AnalyticsValue(1));
        EXPECT_EQ(*_analytics->Last().params.Find("level_count"), engine::AnalyticsValue(attempt))
            << "the finish repeats its start's count";
        EXPECT_EQ(StoredGamesPlayed(), attempt);
    }
}

TEST_F(GameplayAnalyticsTest, CountCarriesOnFromWhatTheDeviceStored) {
    // Stored before the instance is first asked for, so the one made on demand finds 41 and the
    // start reports 41 + 1 = 42.
    engine::KeyValueStore::Default().SetInt("gamesPlayedSaveName", 41);
    Analytics().SendLevelStartEventTracker(2, 1, "level_2");
    EXPECT_EQ(*_analytics->Last().params.Find("level_count"), engine::AnalyticsValue(42));
    EXPECT_EQ(StoredGamesPlayed(), 42);
}

TEST_F(GameplayAnalyticsTest, FinishReportsTheLastStartAndWholeSecondsOfScaledPlay) {
    Frames(30);  // time before the start does not count
    Analytics().SendLevelStartEventTracker(4, 2, "level_4");
    // These 300 frames of 0.1 s give 30 s, the 200 paused ones give nothing and the last 299 give
    // 29.9 s. The total of 59.9 s is cut to 59: rounding would report 60, counting the pause 79,
    // and counting the 3 s before the start 62.
    Frames(300);
    _world->GetClock().SetTimeScale(0.0f);  // paused: the defeat window, say
    Frames(200);
    _world->GetClock().SetTimeScale(1.0f);
    Frames(299);  // 59.9 scaled seconds in all
    Analytics().SendLevelFinishEventTracker("win", 100);

    EXPECT_EQ(_analytics->Last().name, "level_finish");
    EXPECT_EQ(_analytics->Last().params, (AnalyticsParams{{"level_count", 1},
                                                          {"result", "win"},
                                                          {"time", 59},
                                                          {"progress", 100},
                                                          {"level_number", 4},
                                                          {"level_name", "level_4"},
                                                          {"level_loop", 2}}));
    EXPECT_EQ(StoredGamesPlayed(), 1) << "a finish stores nothing";
    EXPECT_EQ(Analytics().gamesPlayed, 1);
}

TEST_F(GameplayAnalyticsTest, FinishWithNoStartReportsZerosAndTheTimeSinceStartUp) {
    // The instance is first made after these frames, so a time of 12 shows that without a start
    // the time runs from zero on the game clock and not from the making of the instance. 12.5 is
    // again cut, not rounded.
    Frames(125);  // 12.5 scaled seconds
    Analytics().SendLevelFinishEventTracker("lose", 33);
    EXPECT_EQ(_analytics->Last().params, (AnalyticsParams{{"level_count", 0},
                                                          {"result", "lose"},
                                                          {"time", 12},
                                                          {"progress", 33},
                                                          {"level_number", 0},
                                                          {"level_name", ""},
                                                          {"level_loop", 0}}));
}

TEST_F(GameplayAnalyticsTest, AdvertReportsCarryOnlyTheParametersThatAreSet) {
    // One advert report and the exact parameter list it must produce. The connection and the
    // random flag appear in all four expected lists, while the level's numbers and texts appear
    // when they are set.
    struct Case {
        const char* what;
        bool interstitial;
        engine::NetworkReachability network;
        // Negative means unset, so both -1 and -5 are left out of the report; 0 is a real value
        // and is kept.
        int levelNumber;
        const char* levelName;
        int levelCount;
        const char* levelDiff;
        // Has no unset state: false is still reported, as the text "False" and not as a boolean,
        // unlike the connection.
        bool levelRandom;
        const char* levelType;
        AnalyticsParams expected;
    };
    using R = engine::NetworkReachability;
    const std::vector<Case> cases = {
        {"everything unset", false, R::ViaLocalAreaNetwork, -1, "", -1, "", false, "",
         {{"ad_type", "rewarded"}, {"placement", "shop"}, {"result", "watched"}, {"connection", true},
          {"level_random", "False"}}},
        {"everything set, offline", true, R::NotReachable, 3, "level_3", 7, "hard", true, "boss",
         {{"ad_type", "interstitial"}, {"placement", "shop"}, {"result", "watched"}, {"connection", false},
          {"level_number", 3}, {"level_name", "level_3"}, {"level_count", 7}, {"level_diff", "hard"},
          {"level_random", "True"}, {"level_type", "boss"}}},
        {"zero numbers are kept, mobile data is a connection", false, R::ViaCarrierNetwork, 0, "", 0, "", true, "",
         {{"ad_type", "rewarded"}, {"placement", "shop"}, {"result", "watched"}, {"connection", true},
          {"level_number", 0}, {"level_count", 0}, {"level_random", "True"}}},
        {"texts only", true, R::ViaLocalAreaNetwork, -5, "n", -1, "d", false, "t",
         {{"ad_type", "interstitial"}, {"placement", "shop"}, {"result", "watched"}, {"connection", true},
          {"level_name", "n"}, {"level_diff", "d"}, {"level_random", "False"}, {"level_type", "t"}}},
    };
    for (const Case& c : cases) {
        engine::InternetReachability::SetOverride(c.network);
        // The state becomes the event name as it is. The "ad_type" parameter follows from which of
        // the two methods is called, so both branches below are needed to see both types.
        const std::string state = c.interstitial ? "inter_done" : "rewarded_done";
        if (c.interstitial) {
            Analytics().InterShowing(state, "shop", "watched", c.levelNumber, c.levelName, c.levelCount, c.levelDiff,
                                     c.levelRandom, c.levelType);
        } else {
            Analytics().AdsShowing(state, "shop", "watched", c.levelNumber, c.levelName, c.levelCount, c.levelDiff,
                                   c.levelRandom, c.levelType);
        }
        EXPECT_EQ(_analytics->Last().name, state) << c.what;
        EXPECT_EQ(_analytics->Last().params, c.expected) << c.what;
    }
    EXPECT_EQ(StoredGamesPlayed(), -1) << "advert reports store nothing";
}

TEST_F(GameplayAnalyticsTest, InstanceIsMadeOnDemandAndKeptAcrossScenes) {
    GameplayAnalytics* made = GameplayAnalytics::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GameplayAnalytics::Instance(), made);
    // Living in the persistent scene is what lets the instance outlast the unloading of the level
    // scenes below.
    EXPECT_EQ(made->Owner().GetScene(), &_world->PersistentScene());
    EXPECT_EQ(_world->FindAll<GameplayAnalytics>().size(), 1u);

    made->SendLevelStartEventTracker(5, 1, "level_5");
    _world->UnloadAllScenes();  // a scene reload between start and finish
    EXPECT_EQ(GameplayAnalytics::Instance(), made);
    made->SendLevelFinishEventTracker("win", 100);
    // The name was held in the instance's memory since the start; an instance lost with the scenes
    // would report a finish with no start.
    EXPECT_EQ(*_analytics->Last().params.Find("level_name"), engine::AnalyticsValue("level_5"));

    _world->Destroy(made->Owner());
    // The frame lets the destruction take effect, so the next lookup has to make a new instance.
    Frames(1);
    GameplayAnalytics* remade = GameplayAnalytics::Instance();
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->gamesPlayed, 1) << "a new instance reads the stored count";
}

TEST_F(GameplayAnalyticsTest, AnInstancePlacedInALevelSceneRegistersItselfAndSurvivesReloads) {
    auto& placed = _level->CreateObject("Analytics").AddComponent<GameplayAnalytics>();
    EXPECT_EQ(GameplayAnalytics::Instance(), &placed);
    // The component has already left the level scene for the persistent one, with no frame run
    // since it was added.
    EXPECT_EQ(placed.Owner().GetScene(), &_world->PersistentScene());

    auto& later = _level->CreateObject("Analytics2").AddComponent<GameplayAnalytics>();
    EXPECT_EQ(GameplayAnalytics::Instance(), &later) << "the last one made becomes the registered one";
    // The older component's teardown must leave alone a registration that now belongs to the later
    // one; clearing it regardless would make the next lookup return something else.
    _world->Destroy(placed.Owner());
    Frames(1);
    EXPECT_EQ(GameplayAnalytics::Instance(), &later) << "destroying an older one leaves the registration";
}

TEST(AnalyticsTypes, RegistersBothComponents) {
    // Must run before the lookups, which find a component type by its registered name.
    RegisterAnalyticsTypes();
    EXPECT_NE(engine::ComponentRegistry::Find("GameplayAnalytics"), nullptr);
    EXPECT_NE(engine::ComponentRegistry::Find("SocialSDK"), nullptr);
}

}  // namespace
}  // namespace game
