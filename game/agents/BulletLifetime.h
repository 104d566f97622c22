#pragma once

#include "engine/core/Component.h"

namespace game {

/// Removes its object a fixed time after it is made (scaled time), so enemy bullets that miss
/// do not pile up over a long fight. The removal is booked when the object comes to life, in
/// the frame that fired it.
class BulletLifetime : public engine::Component {
    LONGSHOT_COMPONENT(BulletLifetime)
public:
    /// Seconds of game time the object lives.
    float lifetime = 4.0f;

    static void DescribeFields(engine::FieldSet<BulletLifetime>& f) { f.Optional("lifetime", &BulletLifetime::lifetime); }

protected:
    void OnCreate() override;
};

}  // namespace game
