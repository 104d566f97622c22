#pragma once

#include <span>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/render/RenderScale.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

/// The render quality's control in the settings window: AUTO, then 50% to 100% of the screen's
/// resolution in steps of ten, moved through with the minus and plus buttons (stopping at the
/// ends). A change is stored and applied to the renderer at once, unless the command line chose
/// this run's render scale: the note then says so and the choice waits for the next start.
class UISettingsChoice : public engine::Component {
    LONGSHOT_COMPONENT(UISettingsChoice)
public:
    /// Shows the choice ("AUTO", "70%").
    engine::Ref<engine::Text> valueText;
    /// Said while the command line holds the render scale (hidden otherwise).
    engine::Ref<engine::Text> noteText;
    /// The choice before.
    engine::Ref<engine::Button> minusButton;
    /// The choice after.
    engine::Ref<engine::Button> plusButton;

    /// The choices, from AUTO up.
    static std::span<const engine::RenderScale> Choices();
    /// The label of a render quality ("AUTO", "70%").
    static std::string Label(const engine::RenderScale& quality);
    /// The note shown while the command line holds the render scale.
    static constexpr const char* CommandLineNote = "--render-scale holds this run";
    /// Moves `steps` choices on (negative: back), stopping at the ends.
    void Step(int steps);
    /// Shows the stored choice.
    void Show();

    static void DescribeFields(engine::FieldSet<UISettingsChoice>& f);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::SubscriptionBag _subscriptions;
};

}  // namespace game
