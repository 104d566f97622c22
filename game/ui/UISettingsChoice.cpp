/*
 * Steps the stored render quality through a fixed list and shows where it stands. The control
 * keeps no copy of the choice: Step reads the setting, moves along the list and writes the result
 * back to GameSettings. The label is redrawn from the change event, so it also follows a change
 * made elsewhere.
 */
#include "game/ui/UISettingsChoice.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/GameSettings.h"

namespace game {

namespace {
// AUTO must stay first: IndexOf returns 0 for it and searches the fixed fractions from index 1.
const std::array<engine::RenderScale, 7> kChoices = {
    engine::RenderScale::Automatic(),   engine::RenderScale::Fixed(0.5f), engine::RenderScale::Fixed(0.6f),
    engine::RenderScale::Fixed(0.7f),   engine::RenderScale::Fixed(0.8f), engine::RenderScale::Fixed(0.9f),
    engine::RenderScale::Fixed(1.0f)};

// The choice a stored quality stands at: its own, or for a fraction between two (one given by
// hand), the nearest.
int IndexOf(const engine::RenderScale& quality) {
    if (quality.automatic) return 0;
    int best = 1;
    for (int i = 1; i < static_cast<int>(kChoices.size()); ++i) {
        // For 0.73 the distance to 0.7 is 0.03 and to 0.8 is 0.07, so index 3 wins.
        if (std::fabs(kChoices[static_cast<std::size_t>(i)].fixed - quality.fixed) <
            std::fabs(kChoices[static_cast<std::size_t>(best)].fixed - quality.fixed)) {
            best = i;
        }
    }
    return best;
}
}  // namespace

void UISettingsChoice::DescribeFields(engine::FieldSet<UISettingsChoice>& f) {
    f.Optional("valueText", &UISettingsChoice::valueText)
        .Optional("noteText", &UISettingsChoice::noteText)
        .Optional("minusButton", &UISettingsChoice::minusButton)
        .Optional("plusButton", &UISettingsChoice::plusButton);
}

std::span<const engine::RenderScale> UISettingsChoice::Choices() { return kChoices; }

std::string UISettingsChoice::Label(const engine::RenderScale& quality) {
    if (quality.automatic) return "AUTO";
    return std::to_string(static_cast<int>(std::lround(quality.fixed * 100.0f))) + "%";
}

void UISettingsChoice::OnStart() {
    Show();
    if (minusButton) _subscriptions.Add(minusButton->OnClick().Subscribe([this] { Step(-1); }));
    if (plusButton) _subscriptions.Add(plusButton->OnClick().Subscribe([this] { Step(1); }));
    _subscriptions.Add(GameSettings::OnChanged(GetWorld()).Subscribe([this](const ESetting& changed) {
        if (changed == ESetting::RenderQuality) Show();
    }));
}

void UISettingsChoice::OnDestroy() { _subscriptions.Clear(); }

void UISettingsChoice::Step(int steps) {
    const int last = static_cast<int>(kChoices.size()) - 1;
    // A value between two choices is snapped first, so 0.73 steps to 0.8 or 0.6.
    int index = IndexOf(GameSettings::RenderQuality()) + steps;
    // From 100%, index 6, a step of 1 gives 7 and is held at 6; from AUTO a step of -1 is held at
    // 0.
    index = index < 0 ? 0 : index > last ? last : index;
    GameSettings::SetRenderQuality(kChoices[static_cast<std::size_t>(index)], GetWorld());
}

void UISettingsChoice::Show() {
    if (valueText) valueText->SetText(Label(GameSettings::RenderQuality()));
    if (noteText) {
        const bool held = GameSettings::CommandLineHoldsRenderScale(GetWorld());
        noteText->SetText(held ? CommandLineNote : "");
        noteText->Owner().SetActive(held);
    }
}

}  // namespace game
