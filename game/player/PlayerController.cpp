#include "game/player/PlayerController.h"

#include "engine/di/Injector.h"
#include "game/core/IGameController.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UINavigation.h"

namespace game {

void PlayerController::Inject(engine::Injector& injector) {
    _uiGamePlay = &injector.Resolve<UIGamePlay>();
    _uiNavigation = &injector.Resolve<UINavigation>();
    _gameController = &injector.Resolve<IGameController>();
}

void PlayerController::Initialize() { _health = StartHealth; }

void PlayerController::Dispose() { _lifetimeDisposable.Clear(); }

void PlayerController::TakeDamage(int damage, engine::Vector3 startPosition) {
    _health -= damage;
    _uiGamePlay->UpdatePlayerHp(_health, startPosition);
    OnDamaged.Raise(Hit{damage, startPosition, _health});
    if (_health <= 0) {
        _gameController->SetIsPlayerKilled(true);
        _uiNavigation->ShowDefeatWindow("YOU'VE BEEN KILLED");
    }
}

}  // namespace game
