#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace game {

class GunController;

/// The HUD's answer to a hit: for a kill, a red marker around the crosshair and a short line
/// under it ("ENEMY DOWN", with the count of the kills that came in quick succession), shown
/// at full strength when the HUD's kill count rises and faded out over `showSeconds` of
/// scaled time; for a bullet that strikes a figure without killing it, a smaller white
/// marker, faded out over `hitSeconds`. It watches the kill count and the gun's hits rather
/// than being told, so the agents need not know of it.
class UIKillFeedback : public engine::Component {
    LONGSHOT_COMPONENT(UIKillFeedback)
public:
    /// The marker group that is shown and faded (hidden while nothing is to be shown).
    engine::Ref<engine::CanvasGroup> marker;
    /// The line under the marker (optional).
    engine::Ref<engine::Text> label;
    /// How long the marker stays, seconds of scaled time.
    float showSeconds = 0.9f;
    /// The marker of a hit that did not kill (optional; hidden while nothing is to be shown).
    engine::Ref<engine::CanvasGroup> hitMarker;
    /// How long the hit marker stays, seconds of scaled time.
    float hitSeconds = 0.35f;

    static void DescribeFields(engine::FieldSet<UIKillFeedback>& f);

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void WatchGun();
    void ShowHit();
    void FadeHit();

    GunController* _gun = nullptr;
    engine::SubscriptionBag _gunSubscription;
    float _hitTimeLeft = 0.0f;
    int _seenKills = 0;
    int _streak = 0;
    float _timeLeft = 0.0f;
};

}  // namespace game
