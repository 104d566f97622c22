#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}  // namespace engine

namespace game {

/// A red glow at the edges of the view that warns of low health: hidden at `threshold` hit
/// points and above, and below it pulsing, the deeper the lower the health. It reads the
/// hit points the HUD shows, so nothing needs to tell it. The pulse runs on real time, so it
/// goes on under the defeat window's pause.
class UILowHealthVignette : public engine::Component {
    LONGSHOT_COMPONENT(UILowHealthVignette)
public:
    /// The full-screen picture whose alpha pulses (hidden while health is high).
    engine::Ref<engine::Image> vignette;
    /// Hit points below which it shows.
    int threshold = 25;
    /// Pulses per second.
    float pulsesPerSecond = 1.4f;
    /// Alpha at the bottom and at the top of a pulse, at the threshold and at no health.
    float lowAlpha = 0.25f;
    float highAlpha = 0.9f;

    static void DescribeFields(engine::FieldSet<UILowHealthVignette>& f);

    /// The alpha it shows now, 0 when hidden.
    float AlphaNow() const { return _alpha; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    double _phase = 0.0;
    float _alpha = 0.0f;
};

}  // namespace game
