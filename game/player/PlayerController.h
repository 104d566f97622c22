#pragma once

#include "engine/di/IDisposable.h"
#include "engine/di/IInitializable.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Vector.h"
#include "engine/reactive/Signal.h"
#include "engine/reactive/SubscriptionBag.h"

namespace game {

class IGameController;
class SoundPlayer;
class UIGamePlay;
class UINavigation;

/// The player's health in one load of the level scene: 100 at the start, lowered by every
/// enemy bullet, shown on the HUD; at 0 or below the level is lost.
class PlayerController final : public engine::IInitializable, public engine::IDisposable, public engine::IInjectable {
public:
    /// Health the player starts each level with.
    static constexpr int StartHealth = 100;

    /// Full health.
    void Initialize() override;
    /// Ends the controller's subscriptions.
    void Dispose() override;
    /// Takes the HUD, the result windows and the level-run controller.
    void Inject(engine::Injector& injector) override;

    /// The player is hit for `damage` from the world point `startPosition`: the HUD shows
    /// the health left and points at the shooter; at 0 or below the defeat window opens.
    void TakeDamage(int damage, engine::Vector3 startPosition);

    /// Health left; may go below zero.
    int Health() const { return _health; }

    /// One hit taken: its damage, where it came from and the health left after it.
    struct Hit {
        int damage = 0;
        engine::Vector3 from{0.0f};
        int health = 0;
    };
    /// Raised for every hit, after the HUD has been told and before any defeat window.
    engine::Signal<Hit> OnDamaged;

private:
    UIGamePlay* _uiGamePlay = nullptr;
    UINavigation* _uiNavigation = nullptr;
    IGameController* _gameController = nullptr;
    SoundPlayer* _soundPlayer = nullptr;  // optional: a level without one is silent
    int _health = 0;
    engine::SubscriptionBag _lifetimeDisposable;
};

}  // namespace game
