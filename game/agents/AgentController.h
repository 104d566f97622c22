#pragma once

#include "engine/di/IDisposable.h"
#include "engine/di/IInitializable.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/SubscriptionBag.h"
#include "game/core/EAgentState.h"

namespace game {

class AgentAnimEventsListener;
class BulletsManager;
class GunController;
class IAgentView;
class IGameController;
class LevelsManager;
class SoundPlayer;
class UINavigation;

/// The behaviour of one agent, enemy or civilian: its state, and what each state change
/// asks of the view (animator triggers, running, turning to the player, hiding the body).
/// It also keeps the level's books: enemies counted in the enemy count and the HUD, a
/// killed civilian reported (defeat two seconds later). The agent's context makes one per
/// agent and reaches it only through its roles.
class AgentController final : public engine::IInitializable, public engine::IDisposable, public engine::IInjectable {
public:
    AgentController();
    ~AgentController() override;

    /// Starts unaware: counts the enemy, gives it a health bar, listens to the gun, the
    /// animation events and the view.
    void Initialize() override;
    /// Ends every subscription and a pending civilian-defeat timer.
    void Dispose() override;
    /// Takes the view, listener, gun, level-run controller, sounds, bullets, level and windows.
    void Inject(engine::Injector& injector) override;

    /// Asks for death (nothing once dead).
    void OnDieCommand();
    /// Reports non-lethal damage (nothing once dead).
    void OnGetHitCommand();

    /// The view's kind.
    bool IsCivil() const;
    /// True once dead.
    bool IsDead() const { return _state == EAgentState::Dead; }
    /// The current state.
    EAgentState State() const { return _state; }

private:
    void Subscribe();
    void Transition(EAgentState state);
    void OnPlayerShot();
    void OnShot();
    void OnReactToShotAnimEnd();
    void OnDestinationReached();
    void UnbookSelf();
    void Explode();
    void PlayShotReactAnimation();
    void OnEnter_FirstShotReact();
    void OnEnter_GoToPosition();
    void OnEnter_Shooting();
    void OnEnter_StayInFear();
    void OnEnter_Dead();
    void OnEnter_GetHit();

    IAgentView* _agentView = nullptr;
    AgentAnimEventsListener* _agentAnimEventsListener = nullptr;
    GunController* _gunController = nullptr;
    IGameController* _gameController = nullptr;
    SoundPlayer* _soundPlayer = nullptr;
    BulletsManager* _bulletsManager = nullptr;
    LevelsManager* _levelsManager = nullptr;
    UINavigation* _uiNavigation = nullptr;
    engine::SubscriptionBag _lifetimeDisposables;
    EAgentState _state = EAgentState::None;
};

}  // namespace game
