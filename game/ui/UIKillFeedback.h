#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace game {

/// The HUD's answer to a kill: a hit marker around the crosshair and a short line under it
/// ("ENEMY DOWN", with the count of the kills that came in quick succession), shown at full
/// strength when the HUD's kill count rises and faded out over `showSeconds` of scaled
/// time. It watches the count rather than being told, so the agents need not know of it.
class UIKillFeedback : public engine::Component {
    LONGSHOT_COMPONENT(UIKillFeedback)
public:
    /// The marker group that is shown and faded (hidden while nothing is to be shown).
    engine::Ref<engine::CanvasGroup> marker;
    /// The line under the marker (optional).
    engine::Ref<engine::Text> label;
    /// How long the marker stays, seconds of scaled time.
    float showSeconds = 0.9f;

    static void DescribeFields(engine::FieldSet<UIKillFeedback>& f);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    int _seenKills = 0;
    int _streak = 0;
    float _timeLeft = 0.0f;
};

}  // namespace game
