/*
 * Turns a won level into progress towards the next rifle and animates the bar that shows it.
 * ShowWeaponProgress does the lasting work at once: it puts the new share into the saved progress,
 * unlocks and selects the rifle when the share is full, and sets up the fill state. OnUpdate then
 * plays that state out over the following frames and opens the announcement at the end. The rifle
 * is therefore already owned before the bar has shown it.
 */
#include "game/progression/UIGetWeaponProgress.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/di/Injector.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/EWeapon.h"
#include "game/core/WeaponConfig.h"
#include "game/progression/IWeaponsManager.h"
#include "game/progression/SaveManager.h"
#include "game/progression/WeaponInfoCollector.h"
#include "game/ui/UINavigation.h"

namespace game {

UIGetWeaponProgress* UIGetWeaponProgress::_current = nullptr;

UIGetWeaponProgress::~UIGetWeaponProgress() {
    // Clears the registration only if it is still this panel's, so destroying an old panel leaves
    // a newer one registered.
    if (_current == this) _current = nullptr;
}

UIGetWeaponProgress* UIGetWeaponProgress::Current() { return _current; }

void UIGetWeaponProgress::DescribeFields(engine::FieldSet<UIGetWeaponProgress>& f) {
    LONGSHOT_REFERENCE(f, fillBar);
    LONGSHOT_REFERENCE(f, percentText);
    LONGSHOT_REFERENCE(f, nextWeaponText);
    LONGSHOT_REFERENCE(f, getWeaponWindow);
    LONGSHOT_REFERENCE(f, weaponProgressParent);
    LONGSHOT_REFERENCE(f, nextButton);
    LONGSHOT_REFERENCE(f, rewardWeaponImage);
    LONGSHOT_REFERENCE(f, rewardWeaponIcon);
    LONGSHOT_REFERENCE(f, rewardWeaponName);
}

void UIGetWeaponProgress::Inject(engine::Injector& injector) { _weaponManager = injector.TryResolve<IWeaponsManager>(); }

void UIGetWeaponProgress::OnCreate() { _current = this; }

void UIGetWeaponProgress::OnDestroy() {
    if (_current == this) _current = nullptr;
}

void UIGetWeaponProgress::OnStart() {
    if (nextButton) {
        nextButton->AddListener([] {
            if (UINavigation* navigation = UINavigation::Current()) navigation->ReloadScene();
        });
    }
}

std::shared_ptr<WeaponConfig> UIGetWeaponProgress::NextWeapon() const {
    const SaveManager* save = SaveManager::Current();
    const WeaponInfoCollector* arsenal = WeaponInfoCollector::instance();
    if (save == nullptr || arsenal == nullptr) return nullptr;
    const std::vector<EWeapon>& unlocked = save->GetSaveData().unlockedWeapons;
    // back() below needs a non-empty list.
    if (unlocked.empty()) return nullptr;
    // The last entry in unlock order counts, not the highest one: a list ending in value 2 looks
    // up value 3.
    const int last = static_cast<int>(unlocked.back());
    if (last >= EWeaponCount) return nullptr;
    return arsenal->GetWeaponConfigByType(static_cast<EWeapon>(last + 1));
}

void UIGetWeaponProgress::ShowWeaponProgress(int _levelPassed) {
    // Looked up before the unlock below, which appends to the list this lookup reads; asked
    // afterwards, it would name the rifle beyond the earned one.
    const std::shared_ptr<WeaponConfig> next = NextWeapon();
    SaveManager* save = SaveManager::Current();
    if (next == nullptr || save == nullptr) {
        if (weaponProgressParent) weaponProgressParent->SetActive(false);
        return;
    }
    startPercent = save->GetSaveData().nextWeaponProgress;
    // Level indices 0 to 3 add 0.34, so an empty bar goes 0.34, 0.68, 1.02 and fills on the third
    // win; steps of 0.25 take four.
    const float step = _levelPassed < 4 ? 0.34f : 0.25f;
    leftToAddPercent = step;
    addPercentSpeed = step;
    const float sum = startPercent + step;
    // The excess of a full bar is dropped: 0.68 + 0.34 = 1.02 stores 0, not 0.02.
    save->SetWeaponProgress(sum >= 1.0f ? 0.0f : sum);

    if (nextWeaponText) nextWeaponText->SetText(next->weaponName);
    if (rewardWeaponName) rewardWeaponName->SetText(next->weaponName);
    if (rewardWeaponImage) rewardWeaponImage->SetSprite(next->gunIcon);
    if (rewardWeaponIcon) rewardWeaponIcon->SetSprite(next->gunIcon);

    _rewardPending = sum >= 1.0f;
    if (sum >= 1.0f) {
        // NextWeapon returned a config, so the unlocked list has a last entry to count on from.
        const EWeapon earned = static_cast<EWeapon>(static_cast<int>(save->GetSaveData().unlockedWeapons.back()) + 1);
        save->UnlockWeapon(earned);
        if (_weaponManager != nullptr) _weaponManager->SelectWeapon(earned);
    }
}

void UIGetWeaponProgress::OnUpdate() {
    if (leftToAddPercent <= 0.0f) return;
    // The speed equals the step, so any step lasts one second: 0.25 with a frame of 0.02 s moves
    // the bar by 0.005.
    const float d = addPercentSpeed * engine::Clock::Current().DeltaTime();
    leftToAddPercent -= d;
    // The announcement opens in the frame the step runs out. Whether the bar has reached
    // full by then depends on how the frames fall (a long frame can end the step before
    // the bar tops out), so the earned rifle is remembered rather than read off the bar.
    if (leftToAddPercent <= 0.0f && (startPercent >= 1.0f || _rewardPending)) {
        _rewardPending = false;
        startPercent = 0.0f;
        ShowRewardWeaponWindow();
    }
    // After an announcement this starts again from 0 and shows just this frame's share; otherwise
    // the clamp keeps a last frame that overshoots at 100%.
    startPercent = std::clamp(startPercent + d, 0.0f, 1.0f);
    if (fillBar) fillBar->SetFillAmount(startPercent);
    if (percentText) percentText->SetText(std::to_string(static_cast<int>(startPercent * 100.0f)) + "%");
}

void UIGetWeaponProgress::ShowRewardWeaponWindow() {
    if (getWeaponWindow) getWeaponWindow->SetActive(true);
    if (SoundPlayer* sound = SoundPlayer::Current()) sound->Play(ESound::Unlock, 1.0f);
}

}  // namespace game
