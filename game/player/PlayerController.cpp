/*
 * Keeps the player's health and passes each hit on in a fixed order: sound, HUD, OnDamaged
 * subscribers, then defeat. Inject has to run before TakeDamage, because the pointers it uses
 * start out null.
 */
#include "game/player/PlayerController.h"

#include "engine/di/Injector.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/IGameController.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UINavigation.h"

namespace game {

void PlayerController::Inject(engine::Injector& injector) {
    _uiGamePlay = &injector.Resolve<UIGamePlay>();
    _uiNavigation = &injector.Resolve<UINavigation>();
    _gameController = &injector.Resolve<IGameController>();
    _soundPlayer = injector.TryResolve<SoundPlayer>();
}

void PlayerController::Initialize() { _health = StartHealth; }

void PlayerController::Dispose() { _lifetimeDisposable.Clear(); }

void PlayerController::TakeDamage(int damage, engine::Vector3 startPosition) {
    // Read before the subtraction: a hit of 30 at health 20 leaves -10 and plays PlayerKilled,
    // while the next hit finds wasAlive false and plays nothing.
    const bool wasAlive = _health > 0;
    _health -= damage;
    if (_soundPlayer != nullptr && wasAlive) {
        // The fall is heard once, however many bullets land after it.
        _soundPlayer->Play(_health > 0 ? ESound::PlayerHurt : ESound::PlayerKilled, 1.0f);
    }
    _uiGamePlay->UpdatePlayerHp(_health, startPosition);
    OnDamaged.Raise(Hit{damage, startPosition, _health});
    if (_health <= 0) {
        _gameController->SetIsPlayerKilled(true);
        _uiNavigation->ShowDefeatWindow("YOU'VE BEEN KILLED");
    }
}

}  // namespace game
