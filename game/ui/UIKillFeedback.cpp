/*
 * Shows and fades two markers: one set off by a rise in the HUD's kill count, the other by the
 * gun's hit event. Each frame first makes sure the current gun is the one listened to, then runs
 * down the hit marker, then compares the kill count with the last one seen. The time a marker has
 * left also sets its alpha, and its object is switched off when that time runs out.
 */
#include "game/ui/UIKillFeedback.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/time/Clock.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/gun/GunController.h"
#include "game/ui/UIGamePlay.h"

namespace game {

void UIKillFeedback::DescribeFields(engine::FieldSet<UIKillFeedback>& f) {
    f.Optional("marker", &UIKillFeedback::marker)
        .Optional("label", &UIKillFeedback::label)
        .Optional("showSeconds", &UIKillFeedback::showSeconds)
        .Optional("hitMarker", &UIKillFeedback::hitMarker)
        .Optional("hitSeconds", &UIKillFeedback::hitSeconds);
}

void UIKillFeedback::OnStart() {
    // Starts from the count already reached, so earlier kills do not set off the marker.
    if (const UIGamePlay* hud = UIGamePlay::Current()) _seenKills = hud->killedEnemiesOnLevel;
    if (marker) marker->Owner().SetActive(false);
    if (hitMarker) hitMarker->Owner().SetActive(false);
    WatchGun();
}

void UIKillFeedback::OnDestroy() { _gunSubscription.Clear(); }

void UIKillFeedback::WatchGun() {
    GunController* gun = GunController::Current();
    // Checked every frame because the current gun can appear or change after the start. The old
    // subscription is dropped before a new one is added, so a hit is never reported by two guns.
    if (gun == _gun) return;
    _gun = gun;
    _gunSubscription.Clear();
    if (gun == nullptr) return;
    // A kill shows the kill marker through the count; only a hit that leaves the figure
    // standing shows the hit marker.
    _gunSubscription.Add(gun->OnTargetHit.Subscribe([this](const bool& killed) {
        if (!killed) ShowHit();
    }));
}

void UIKillFeedback::ShowHit() {
    // A hit during the fade restarts it at full time and strength.
    _hitTimeLeft = hitSeconds;
    if (!hitMarker) return;
    hitMarker->SetAlpha(1.0f);
    hitMarker->Owner().SetActive(true);
}

void UIKillFeedback::FadeHit() {
    if (_hitTimeLeft <= 0.0f) return;
    _hitTimeLeft -= engine::Clock::Current().DeltaTime();
    if (!hitMarker) return;
    if (_hitTimeLeft <= 0.0f) {
        _hitTimeLeft = 0.0f;
        hitMarker->SetAlpha(0.0f);
        hitMarker->Owner().SetActive(false);
        return;
    }
    hitMarker->SetAlpha(hitSeconds > 0.0f ? _hitTimeLeft / hitSeconds : 0.0f);
}

void UIKillFeedback::OnUpdate() {
    WatchGun();
    FadeHit();
    const UIGamePlay* hud = UIGamePlay::Current();
    // Several kills in one frame all count: with a streak of 1 still showing, a rise from 3 to 5
    // gives "ENEMY DOWN x3".
    if (hud != nullptr && hud->killedEnemiesOnLevel > _seenKills) {
        // Kills while the marker still shows make a streak; a new one after it faded starts over.
        _streak = (_timeLeft > 0.0f ? _streak : 0) + (hud->killedEnemiesOnLevel - _seenKills);
        _seenKills = hud->killedEnemiesOnLevel;
        _timeLeft = showSeconds;
        if (label) label->SetText(_streak > 1 ? "ENEMY DOWN x" + std::to_string(_streak) : "ENEMY DOWN");
        if (marker) marker->Owner().SetActive(true);
    }
    if (_timeLeft <= 0.0f) return;
    _timeLeft -= engine::Clock::Current().DeltaTime();
    if (!marker) return;
    if (_timeLeft <= 0.0f) {
        _timeLeft = 0.0f;
        marker->SetAlpha(0.0f);
        marker->Owner().SetActive(false);
        return;
    }
    // With 0.45 of 0.9 seconds left the alpha is 0.5. The test avoids dividing by zero should
    // showSeconds be set to 0 while the marker shows.
    marker->SetAlpha(showSeconds > 0.0f ? _timeLeft / showSeconds : 0.0f);
}

}  // namespace game
