#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

/// Reports level starts and finishes, and advert views, to the analytics client, and keeps
/// the count of levels started on this device. Lives on an object kept across scene
/// changes, so what a level start remembered is still there when the level finishes after
/// a scene reload.
class GameplayAnalytics : public engine::Component {
    LONGSHOT_COMPONENT(GameplayAnalytics)

public:
    // --- Stored data -----------------------------------------------------------------------
    /// Key of the games-played count in the persistent key-value store.
    static constexpr const char* gamesPlayedSaveName = "gamesPlayedSaveName";

    // --- Remembered state ------------------------------------------------------------------
    /// Scaled game time of the last level start, in seconds (double like the clock, so
    /// long sessions lose no precision).
    double startTimeStump = 0.0;
    /// Level number of the last level start.
    int lastLevelNumber = 0;
    /// Loop of the last level start.
    int lastLevelLoop = 0;
    /// Level name of the last level start.
    std::string lastLevelName;
    /// Levels started on this device, as stored.
    int gamesPlayed = 0;

    // --- The registered instance -----------------------------------------------------------
    /// The registered instance; when there is none, one is made on the spot on a new object
    /// kept across scenes in the current world. Null only when no world exists.
    static GameplayAnalytics* Instance();

    // --- Reports ---------------------------------------------------------------------------
    /// Counts a level start and reports "level_start"; remembers the level for its finish.
    void SendLevelStartEventTracker(int levelNumber, int levelLoop, const std::string& levelName);
    /// Reports "level_finish" for the last level started, with the whole seconds of play.
    void SendLevelFinishEventTracker(const std::string& result, int percentComplete);
    /// Reports a rewarded-advert event named `state`; negative numbers and empty texts are
    /// left out.
    void AdsShowing(const std::string& state, const std::string& placement, const std::string& result,
                    int level_number, const std::string& level_name, int level_count, const std::string& level_diff,
                    bool level_random, const std::string& level_type);
    /// Reports an interstitial-advert event named `state`, with the rules of AdsShowing.
    void InterShowing(const std::string& state, const std::string& placement, const std::string& result,
                      int level_number, const std::string& level_name, int level_count,
                      const std::string& level_diff, bool level_random, const std::string& level_type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void ReportAdvert(const char* adType, const std::string& state, const std::string& placement,
                      const std::string& result, int level_number, const std::string& level_name, int level_count,
                      const std::string& level_diff, bool level_random, const std::string& level_type);
    bool isNetworkConnected() const;
    static double ScaledTime();

    static GameplayAnalytics* _instance;
};

}  // namespace game
