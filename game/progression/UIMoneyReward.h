#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace game {

/// The coin panel of the victory window. When the window opens it draws a level reward and
/// a head-shot bonus, writes their sum into the saved balance at once (leaving the game
/// during the count loses nothing), then counts both amounts up from 0 and the shown balance
/// up to the new one over one second of scaled time. The next buttons wait for that count.
class UIMoneyReward : public engine::Component {
    LONGSHOT_COMPONENT(UIMoneyReward)
public:
    ~UIMoneyReward() override;

    // --- Registration ---------------------------------------------------------------------
    /// The coin panel of the loaded level scene, or nullptr when none exists.
    static UIMoneyReward* Current();

    // --- Operations -------------------------------------------------------------------------
    /// Draws the two amounts, pays them into the saved balance and starts the count.
    void AnimateRewards();
    /// Every balance label shows `value` as a decimal integer.
    void UpdateMoneyTexts(int value);

    // --- Editor fields ----------------------------------------------------------------------
    /// Shows the level reward as it counts up.
    engine::Ref<engine::Text> levelRewardText;
    /// Shows the head-shot bonus as it counts up.
    engine::Ref<engine::Text> headShotRewardText;
    /// Every label that shows the coin balance.
    std::vector<engine::Ref<engine::Text>> totalMoneyTexts;

    // --- Count state --------------------------------------------------------------------------
    /// Share of the rewards not yet counted up, 0 to 1; 0 when idle.
    float leftToAddPercent = 0.0f;
    /// The share at the start of the count (1).
    float startPercent = 0.0f;
    /// Share counted per second of scaled time.
    float addPercentSpeed = 1.0f;
    /// This level's reward, coins.
    int levelReward = 0;
    /// This level's head-shot bonus, coins.
    int headshotReward = 0;
    /// The balance before the reward, coins.
    int currentCoinsValue = 0;
    /// True once the count has (nearly) finished; it stays true.
    bool canGoNext = false;

    static void DescribeFields(engine::FieldSet<UIMoneyReward>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    static UIMoneyReward* _current;
    bool _rewarded = false;
    float _tickCarry = 0.0f;  // seconds to the coin counter's next tick
};

}  // namespace game
