#include "game/progression/UIMoneyReward.h"

#include <algorithm>
#include <string>

#include "engine/math/Random.h"
#include "engine/time/Clock.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundPlayer.h"
#include "game/progression/SaveManager.h"

namespace game {

namespace {
// The coin counter ticks this often while it counts, seconds of scaled time.
constexpr float kTickSeconds = 0.08f;
}  // namespace

UIMoneyReward* UIMoneyReward::_current = nullptr;

UIMoneyReward::~UIMoneyReward() {
    if (_current == this) _current = nullptr;
}

UIMoneyReward* UIMoneyReward::Current() { return _current; }

void UIMoneyReward::DescribeFields(engine::FieldSet<UIMoneyReward>& f) {
    f.Optional("levelRewardText", &UIMoneyReward::levelRewardText)
        .Optional("headShotRewardText", &UIMoneyReward::headShotRewardText)
        .Optional("totalMoneyTexts", &UIMoneyReward::totalMoneyTexts);
}

void UIMoneyReward::OnCreate() { _current = this; }

void UIMoneyReward::OnDestroy() {
    if (_current == this) _current = nullptr;
}

void UIMoneyReward::OnStart() {
    // A panel in a window hidden at load comes to life when the window opens, and its first
    // frame follows the win's AnimateRewards: the balance it would read then already holds
    // the reward, and the count must keep the balance from before it.
    if (_rewarded) return;
    if (SaveManager* save = SaveManager::Current()) currentCoinsValue = save->GetSaveData().coins;
    UpdateMoneyTexts(currentCoinsValue);
}

void UIMoneyReward::AnimateRewards() {
    _rewarded = true;
    engine::Random& random = engine::Random::Shared();
    // Both amounts are multiples of ten; a draw of 30 pays 300 coins.
    levelReward = 10 * random.Range(20, 50);
    headshotReward = 10 * random.Range(8, 22);
    SaveManager* save = SaveManager::Current();
    // The old balance must be read before AddCoins below, or the count would add the reward a
    // second time on screen.
    if (save != nullptr) currentCoinsValue = save->GetSaveData().coins;
    UpdateMoneyTexts(currentCoinsValue);
    leftToAddPercent = 1.0f;
    startPercent = 1.0f;
    if (save != nullptr) save->AddCoins(levelReward + headshotReward);
}

void UIMoneyReward::OnUpdate() {
    if (leftToAddPercent <= 0.0f) return;
    leftToAddPercent = std::clamp(leftToAddPercent - addPercentSpeed * engine::Clock::Current().DeltaTime(), 0.0f, 1.0f);
    if (leftToAddPercent <= 0.01f) canGoNext = true;
    const float shown = startPercent - leftToAddPercent;
    const int level = static_cast<int>(shown * static_cast<float>(levelReward));
    const int bonus = static_cast<int>(shown * static_cast<float>(headshotReward));
    _tickCarry -= engine::Clock::Current().DeltaTime();
    if (_tickCarry <= 0.0f) {
        _tickCarry += kTickSeconds;
        if (SoundPlayer* sound = SoundPlayer::Current()) sound->Play(ESound::RewardCount, 1.0f);
    }
    if (levelRewardText) levelRewardText->SetText(std::to_string(level));
    if (headShotRewardText) headShotRewardText->SetText(std::to_string(bonus));
    UpdateMoneyTexts(currentCoinsValue + level + bonus);
}

void UIMoneyReward::UpdateMoneyTexts(int value) {
    const std::string text = std::to_string(value);
    for (const engine::Ref<engine::Text>& label : totalMoneyTexts) {
        if (label) label->SetText(text);
    }
}

}  // namespace game
