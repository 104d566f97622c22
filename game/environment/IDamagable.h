#pragma once

namespace engine {
class Collider;
}

namespace game {

/// Something a bullet can hit directly: the shot looks for it on the object its ray hit.
class IDamagable {
public:
    virtual ~IDamagable() = default;

    /// Takes `damageValue` hit points off; `hitPart` is the collider that was hit (agents
    /// tell a head shot and the body part by it).
    virtual void GetDamaged(int damageValue, engine::Collider* hitPart) = 0;
};

}  // namespace game
