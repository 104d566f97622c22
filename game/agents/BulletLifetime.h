#pragma once

#include "engine/core/Component.h"

namespace game {

/// Removes its object a fixed time after it comes into play (scaled time), so enemy bullets
/// that miss do not pile up over a long fight: it goes back to its pool (InstancePool), or is
/// destroyed when it has none. The time counts from each enable, so a reused bullet gets its
/// whole lifetime again.
class BulletLifetime : public engine::Component {
    LONGSHOT_COMPONENT(BulletLifetime)
public:
    /// Seconds of game time the object lives.
    float lifetime = 4.0f;

    static void DescribeFields(engine::FieldSet<BulletLifetime>& f) { f.Optional("lifetime", &BulletLifetime::lifetime); }

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    float _age = 0.0f;
    bool _expired = false;
};

}  // namespace game
