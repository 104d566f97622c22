/*
 * Compares the HUD's kill count with the last one seen on each update and turns a rise into a
 * marker, a text and a restarted countdown. That countdown, _timeLeft, sets the marker's alpha and
 * also decides whether the next kill extends the streak.
 */
#include "game/ui/UIKillFeedback.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/time/Clock.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/ui/UIGamePlay.h"

namespace game {

void UIKillFeedback::DescribeFields(engine::FieldSet<UIKillFeedback>& f) {
    f.Optional("marker", &UIKillFeedback::marker)
        .Optional("label", &UIKillFeedback::label)
        .Optional("showSeconds", &UIKillFeedback::showSeconds);
}

void UIKillFeedback::OnStart() {
    // Kills already counted at this point are taken as seen, so they raise no marker.
    if (const UIGamePlay* hud = UIGamePlay::Current()) _seenKills = hud->killedEnemiesOnLevel;
    if (marker) marker->Owner().SetActive(false);
}

void UIKillFeedback::OnUpdate() {
    const UIGamePlay* hud = UIGamePlay::Current();
    // A rise may cover several kills: from 3 to 5 with a streak of 1 still showing, the streak
    // becomes 3.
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
    // With showSeconds 0.9 and 0.45 seconds left, alpha is 0.5.
    marker->SetAlpha(showSeconds > 0.0f ? _timeLeft / showSeconds : 0.0f);
}

}  // namespace game
