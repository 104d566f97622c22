/*
 * Turns presses, drags and button clicks into writes of one stored sensitivity, and draws that
 * value back as a fill and a label. Input does not touch the display itself: SetFromScreenX and
 * Step hand a new value to GameSettings, and Show runs again when OnChanged reports this setting.
 * Show reads the stored value, so the display follows the settings and not the finger.
 */
#include "game/ui/UISettingsSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/ui/GameSettings.h"

namespace game {

void UISettingsSlider::DescribeFields(engine::FieldSet<UISettingsSlider>& f) {
    f.Field("setting", &UISettingsSlider::setting)
        .Optional("fill", &UISettingsSlider::fill)
        .Optional("valueText", &UISettingsSlider::valueText)
        .Optional("minusButton", &UISettingsSlider::minusButton)
        .Optional("plusButton", &UISettingsSlider::plusButton);
}

std::string UISettingsSlider::Label(float multiplier) {
    // Tenths, counted as integers so the label never reads 1.0 for a stored 0.95.
    const int tenths = static_cast<int>(std::lround(multiplier * 10.0f));
    char text[16];
    // 25 tenths split into 2 and 5, so 2.5 reads "2.5x"; below 1 the quotient is 0, so 0.8 reads
    // "0.8x".
    std::snprintf(text, sizeof text, "%d.%dx", tenths / 10, tenths % 10);
    return text;
}

void UISettingsSlider::OnStart() {
    Show();
    if (minusButton) _subscriptions.Add(minusButton->OnClick().Subscribe([this] { Step(-1); }));
    if (plusButton) _subscriptions.Add(plusButton->OnClick().Subscribe([this] { Step(1); }));
    // Changes of other settings arrive here too, so they are filtered out.
    _subscriptions.Add(GameSettings::OnChanged(GetWorld()).Subscribe([this](const ESetting& changed) {
        if (changed == setting) Show();
    }));
}

// The listeners capture this, so they must not outlive the component.
void UISettingsSlider::OnDestroy() { _subscriptions.Clear(); }

void UISettingsSlider::Show() {
    const float value = GameSettings::Sensitivity(setting);
    if (fill) {
        fill->SetFillAmount((value - GameSettings::MinSensitivity) /
                            (GameSettings::MaxSensitivity - GameSettings::MinSensitivity));
    }
    if (valueText) valueText->SetText(Label(value));
}

void UISettingsSlider::Step(int steps) {
    GameSettings::SetSensitivity(setting, GameSettings::Sensitivity(setting) + GameSettings::SensitivityStep * static_cast<float>(steps),
                                 GetWorld());
}

void UISettingsSlider::SetFromScreenX(float x) {
    const engine::PixelRect track = engine::UiRect::ScreenRectOf(Owner());
    const float width = track.max.x - track.min.x;
    // Written as a negation so that a NaN width is refused along with zero and negative ones,
    // before the division.
    if (!(width > 0.0f)) return;
    // On a track from 100 to 300, x = 150 gives 0.25; a drag past either end stays at that end.
    const float along = std::clamp((x - track.min.x) / width, 0.0f, 1.0f);
    const float value = GameSettings::MinSensitivity + along * (GameSettings::MaxSensitivity - GameSettings::MinSensitivity);
    GameSettings::SetSensitivity(setting, value, GetWorld());
}

void UISettingsSlider::OnPointerDown(const engine::PointerEvent& event) { SetFromScreenX(event.position.x); }

void UISettingsSlider::OnDrag(const engine::PointerEvent& event) { SetFromScreenX(event.position.x); }

}  // namespace game
