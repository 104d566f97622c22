/*
 * Pulses a screen overlay while the health shown by the HUD is below a threshold. Each frame reads
 * that health, advances a phase and turns it into an alpha between a floor, which rises as health
 * falls, and highAlpha.
 */
#include "game/ui/UILowHealthVignette.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/time/Clock.h"
#include "engine/ui/Image.h"
#include "game/ui/UIGamePlay.h"

namespace game {

void UILowHealthVignette::DescribeFields(engine::FieldSet<UILowHealthVignette>& f) {
    f.Optional("vignette", &UILowHealthVignette::vignette)
        .Optional("threshold", &UILowHealthVignette::threshold)
        .Optional("pulsesPerSecond", &UILowHealthVignette::pulsesPerSecond)
        .Optional("lowAlpha", &UILowHealthVignette::lowAlpha)
        .Optional("highAlpha", &UILowHealthVignette::highAlpha);
}

void UILowHealthVignette::OnStart() {
    if (vignette) vignette->Owner().SetActive(false);
}

void UILowHealthVignette::OnUpdate() {
    const UIGamePlay* hud = UIGamePlay::Current();
    // Without a HUD the health reads as the threshold itself, which counts as healthy and keeps
    // the overlay hidden.
    const int health = hud != nullptr ? hud->ShownPlayerHp() : threshold;
    if (health >= threshold || threshold <= 0) {
        _alpha = 0.0f;
        // Back to zero, so the next pulse starts from its faintest point.
        _phase = 0.0;
        if (vignette && vignette->Owner().ActiveSelf()) vignette->Owner().SetActive(false);
        return;
    }
    // Unscaled time keeps the pulse's pace when game time is slowed or stopped.
    _phase += static_cast<double>(engine::Clock::Current().UnscaledDeltaTime() * pulsesPerSecond);
    // 0 at the threshold, 1 at no health: the pulse deepens as health falls.
    const float danger = 1.0f - static_cast<float>(std::max(health, 0)) / static_cast<float>(threshold);
    const float pulse = 0.5f - 0.5f * static_cast<float>(std::cos(_phase * 6.283185307179586));
    // Health 15 of threshold 30 gives danger 0.5; with alphas of 0.2 and 0.6 the floor is 0.3, so
    // the pulse swings between 0.3 and 0.6.
    const float floor = lowAlpha + (highAlpha - lowAlpha) * 0.5f * danger;
    _alpha = std::clamp(floor + (highAlpha - floor) * pulse, 0.0f, 1.0f);
    if (!vignette) return;
    if (!vignette->Owner().ActiveSelf()) vignette->Owner().SetActive(true);
    vignette->SetAlpha(_alpha);
}

}  // namespace game
