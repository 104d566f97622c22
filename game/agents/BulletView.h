#pragma once

#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "engine/di/TemplateFactory.h"
#include "engine/math/Vector.h"
#include "engine/physics/ICollisionHandler.h"

namespace game {

class PlayerController;

/// An enemy's bullet: a physically simulated body that hurts the player by 5 when it
/// collides with the player's body (any collider under a PlayerView), then goes back to its
/// pool (or is destroyed, outside one). It does
/// nothing to anything else it meets.
class BulletView : public engine::Component, public engine::ICollisionHandler, public engine::IInjectable {
    LONGSHOT_COMPONENT(BulletView)
public:
    /// Spawns injected copies of the scene's bullet template.
    class Factory : public engine::TemplateFactory<BulletView> {};

    /// Health a bullet takes off the player.
    static constexpr int Damage = 5;

    /// Where the bullet was fired from, world units (the origin of the player's damage).
    engine::Vector3 startPosition{0.0f};

    /// Hurts the player when the other side belongs to the player's body.
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// Takes the player's health holder from the container.
    void Inject(engine::Injector& injector) override;

protected:
    void OnEnable() override { _spent = false; }

private:
    bool _spent = false;  // it hit the player in this flight
    PlayerController* _playerController = nullptr;
};

}  // namespace game
