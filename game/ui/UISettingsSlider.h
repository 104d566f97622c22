#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "game/ui/ESetting.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

/// A sensitivity's control in the settings window, on the slider's track: a press or a drag
/// on the track sets the multiplier from where the finger is along it (the left end the
/// smallest, the right end the largest), the minus and plus buttons move it a step; the fill
/// and the label ("1.0x") show it. Every change is stored and applied at once (GameSettings).
class UISettingsSlider : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IDragHandler {
    LONGSHOT_COMPONENT(UISettingsSlider)
public:
    /// The setting: LookSensitivity or AimSensitivity.
    ESetting setting = ESetting::LookSensitivity;
    /// The track's fill, its fill amount the multiplier's place in its range.
    engine::Ref<engine::Image> fill;
    /// Shows the multiplier ("1.0x").
    engine::Ref<engine::Text> valueText;
    /// A step down.
    engine::Ref<engine::Button> minusButton;
    /// A step up.
    engine::Ref<engine::Button> plusButton;

    /// The label for a multiplier: one decimal and an x ("0.8x", "2.5x").
    static std::string Label(float multiplier);
    /// Sets the multiplier from a screen point's place along the track.
    void SetFromScreenX(float x);
    /// Shows the stored value.
    void Show();

    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;

    static void DescribeFields(engine::FieldSet<UISettingsSlider>& f);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void Step(int steps);
    engine::SubscriptionBag _subscriptions;
};

}  // namespace game
