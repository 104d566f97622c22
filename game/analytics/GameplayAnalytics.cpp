/*
 * Builds parameter sets from level and advert data and hands them to the analytics client. A level
 * start stores its number, loop, name and time in the component, and the finish reads them back,
 * so the start must be sent first for the finish to describe the right level. The play count is
 * loaded from the key-value store on creation and written back at each start. Both advert calls
 * share one builder and differ only in the advert type.
 */
#include "game/analytics/GameplayAnalytics.h"

#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/InternetReachability.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Clock.h"

namespace game {

GameplayAnalytics* GameplayAnalytics::_instance = nullptr;

GameplayAnalytics* GameplayAnalytics::Instance() {
    if (_instance != nullptr) return _instance;
    if (!engine::World::HasCurrent()) return nullptr;
    // Made straight in the surviving objects' scene: there may be no level scene yet.
    engine::SceneObject& object = engine::World::Current().PersistentScene().CreateObject("GameplayAnalytics");
    object.AddComponent<GameplayAnalytics>();  // its creation step registers it
    return _instance;
}

void GameplayAnalytics::OnCreate() {
    // The latest instance created takes over the pointer, whether Instance made it or it came with
    // a scene.
    _instance = this;
    GetWorld().KeepAcrossScenes(Owner());
    gamesPlayed = engine::KeyValueStore::Default().GetInt(gamesPlayedSaveName, 0);
}

void GameplayAnalytics::OnDestroy() {
    // Only the registered instance clears the pointer: if another has taken over since, destroying
    // the older one must not unregister it.
    if (_instance == this) _instance = nullptr;
}

void GameplayAnalytics::SendLevelStartEventTracker(int levelNumber, int levelLoop, const std::string& levelName) {
    lastLevelNumber = levelNumber;
    lastLevelLoop = levelLoop;
    lastLevelName = levelName;
    // Raised before the report, so the first start on an empty store sends level_count 1; the
    // matching finish then repeats that number.
    ++gamesPlayed;

    engine::AnalyticsParams params;
    params.Add("level_count", gamesPlayed);
    params.Add("level_number", levelNumber);
    params.Add("level_name", levelName);
    params.Add("level_loop", levelLoop);
    engine::Analytics::Client().ReportEvent("level_start", params);

    engine::KeyValueStore::Default().SetInt(gamesPlayedSaveName, gamesPlayed);
    startTimeStump = ScaledTime();
}

void GameplayAnalytics::SendLevelFinishEventTracker(const std::string& result, int percentComplete) {
    engine::AnalyticsParams params;
    params.Add("level_count", gamesPlayed);
    params.Add("result", result);
    // Scaled time stands still at time scale 0, so pauses of that kind are not counted. The cast
    // drops the fraction: a start at 12.5 and a finish at 40.2 report 27.
    params.Add("time", static_cast<int>(ScaledTime() - startTimeStump));
    params.Add("progress", percentComplete);
    params.Add("level_number", lastLevelNumber);
    params.Add("level_name", lastLevelName);
    params.Add("level_loop", lastLevelLoop);
    engine::Analytics::Client().ReportEvent("level_finish", params);
}

void GameplayAnalytics::AdsShowing(const std::string& state, const std::string& placement, const std::string& result,
                                   int level_number, const std::string& level_name, int level_count,
                                   const std::string& level_diff, bool level_random, const std::string& level_type) {
    ReportAdvert("rewarded", state, placement, result, level_number, level_name, level_count, level_diff,
                 level_random, level_type);
}

void GameplayAnalytics::InterShowing(const std::string& state, const std::string& placement, const std::string& result,
                                     int level_number, const std::string& level_name, int level_count,
                                     const std::string& level_diff, bool level_random, const std::string& level_type) {
    ReportAdvert("interstitial", state, placement, result, level_number, level_name, level_count, level_diff,
                 level_random, level_type);
}

// The state text becomes the name of the event, not one of its parameters. Placement and result
// are sent even when empty; only the level details below are optional.
void GameplayAnalytics::ReportAdvert(const char* adType, const std::string& state, const std::string& placement,
                                     const std::string& result, int level_number, const std::string& level_name,
                                     int level_count, const std::string& level_diff, bool level_random,
                                     const std::string& level_type) {
    engine::AnalyticsParams params;
    params.Add("ad_type", adType);
    params.Add("placement", placement);
    params.Add("result", result);
    params.Add("connection", isNetworkConnected());
    // Zero is a real value and is sent, while a negative number such as -1 leaves the key out of
    // the event.
    if (level_number >= 0) params.Add("level_number", level_number);
    if (!level_name.empty()) params.Add("level_name", level_name);
    if (level_count >= 0) params.Add("level_count", level_count);
    if (!level_diff.empty()) params.Add("level_diff", level_diff);
    // Text, not a boolean: the service's advert reports expect "True"/"False".
    params.Add("level_random", level_random ? "True" : "False");
    if (!level_type.empty()) params.Add("level_type", level_type);
    engine::Analytics::Client().ReportEvent(state, params);
}

bool GameplayAnalytics::isNetworkConnected() const {
    // Every state other than NotReachable counts as connected, whatever the kind of link.
    return engine::InternetReachability::Reachability() != engine::NetworkReachability::NotReachable;
}

double GameplayAnalytics::ScaledTime() {
    // Falls back to 0 when no clock is current, so a report can still be built.
    return engine::Clock::HasCurrent() ? engine::Clock::Current().Time() : 0.0;
}

}  // namespace game
