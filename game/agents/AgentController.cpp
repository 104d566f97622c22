/*
 * Runs one agent as a state machine driven by signals. Initialize enters the unaware state, counts
 * an enemy in the game controller and the HUD, then subscribes; Inject must have run before it.
 * From there the player's gun, the ends of animation clips, arrival at a destination, and hit or
 * die commands each lead to Transition, which stores the state, tells the view and runs the entry
 * action. Entry actions start clips or movement, whose signals bring the next change. Civilians
 * end up cowering instead of shooting, and their death leads to defeat.
 */
#include "game/agents/AgentController.h"

#include <stdexcept>
#include <string>

#include "engine/core/EnumNames.h"
#include "engine/core/Ref.h"
#include "engine/di/Injector.h"
#include "engine/reactive/Observable.h"
#include "game/agents/AgentAnimEventsListener.h"
#include "game/agents/BulletsManager.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/IAgentView.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerView.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UINavigation.h"

namespace game {

namespace {
// The player's body is aimed at this far above its origin, world units.
const engine::Vector3 kAimAbovePlayer{0.0f, 1.0f, 0.0f};
constexpr float kShotVolume = 0.5f;
// A figure's cry when hit or killed.
constexpr float kCryVolume = 1.0f;
// Wait between the first civilian's death and the defeat window.
constexpr float kCivilianDefeatDelay = 2.0f;
}  // namespace

AgentController::AgentController() = default;

AgentController::~AgentController() = default;

// The gun and game controllers come through TryResolve and may be null, so each use tests them
// first.
void AgentController::Inject(engine::Injector& injector) {
    _agentView = &injector.Resolve<IAgentView>();
    _agentAnimEventsListener = &injector.Resolve<AgentAnimEventsListener>();
    _gunController = injector.TryResolve<GunController>();
    _gameController = injector.TryResolve<IGameController>();
    _soundPlayer = &injector.Resolve<SoundPlayer>();
    _bulletsManager = &injector.Resolve<BulletsManager>();
    _levelsManager = &injector.Resolve<LevelsManager>();
    _uiNavigation = &injector.Resolve<UINavigation>();
}

bool AgentController::IsCivil() const { return _agentView->IsCivil(); }

// --- Start and end ---------------------------------------------------------------------------

void AgentController::Initialize() {
    // Transition throws when the state is unchanged, so Initialize can't be repeated while the
    // agent is still unaware.
    Transition(EAgentState::UnawareOfSniper);
    if (!IsCivil() && _gameController != nullptr) {
        // UnbookSelf takes this one off again when the enemy dies.
        _gameController->EnemyCount().SetValue(_gameController->EnemyCount().Value() + 1);
    }
    UIGamePlay* hud = UIGamePlay::Current();
    if (hud != nullptr && !IsCivil()) {
        hud->totalEnemiesOnLevel += 1;
        _agentView->AddToHealthsManager();
        hud->UpdateEnemiesLeft();
    }
    Subscribe();
}

// Clears the signal subscriptions and the defeat timer alike, as both are kept in this one
// collection.
void AgentController::Dispose() { _lifetimeDisposables.Clear(); }

void AgentController::Subscribe() {
    if (_gunController != nullptr) {
        _lifetimeDisposables.Add(_gunController->OnShot.Subscribe([this] { OnPlayerShot(); }));
    }
    _lifetimeDisposables.Add(_agentAnimEventsListener->onShot.Subscribe([this] { OnShot(); }));
    _lifetimeDisposables.Add(_agentAnimEventsListener->onShotReactAnimEnd.Subscribe([this] { OnReactToShotAnimEnd(); }));
    _lifetimeDisposables.Add(_agentView->OnDestinationReached().Subscribe([this] { OnDestinationReached(); }));
    _lifetimeDisposables.Add(_agentView->OnGetDamagedCommand().Subscribe([this] { OnGetHitCommand(); }));
    _lifetimeDisposables.Add(_agentView->OnDieCommand().Subscribe([this] { OnDieCommand(); }));
}

// --- Commands --------------------------------------------------------------------------------

void AgentController::OnDieCommand() {
    // A repeated die command stops here, before a second cry and before Transition, which would
    // throw.
    if (_state == EAgentState::Dead) return;
    if (_soundPlayer != nullptr) _soundPlayer->Play(ESound::EnemyHurt2, kCryVolume);
    Transition(EAgentState::Dead);
}

void AgentController::OnGetHitCommand() {
    // A hit must not move a dead agent to OnGetHit: a later die command would then run the death
    // entry again and lower the enemy count twice.
    if (_state == EAgentState::Dead) return;
    // The cry comes with the hit itself, whatever the state machine makes of it.
    if (_soundPlayer != nullptr) _soundPlayer->Play(ESound::EnemyHurt1, kCryVolume);
    Transition(EAgentState::OnGetHit);
}

// --- Transitions -----------------------------------------------------------------------------

void AgentController::Transition(EAgentState state) {
    if (state == _state) throw std::logic_error("Agent is already in state: " + engine::EnumName(state));
    // Stored before the view and the entry action run, so both already see the new state.
    _state = state;
    if (_agentView != nullptr) _agentView->StateChanged(state);
    switch (state) {
        case EAgentState::FirstShotReact:
            OnEnter_FirstShotReact();
            break;
        case EAgentState::GoingToPosition:
            OnEnter_GoToPosition();
            break;
        case EAgentState::Shooting:
            OnEnter_Shooting();
            break;
        case EAgentState::StayInFear:
            OnEnter_StayInFear();
            break;
        case EAgentState::Dead:
            OnEnter_Dead();
            break;
        case EAgentState::OnGetHit:
            OnEnter_GetHit();
            break;
        case EAgentState::None:
        // These two states have no entry action; the view is still told of them.
        case EAgentState::UnawareOfSniper:
            break;
    }
}

void AgentController::OnPlayerShot() {
    // Just the first shot matters: it moves the agent out of the unaware state, so later ones
    // change nothing.
    if (_state == EAgentState::UnawareOfSniper) Transition(EAgentState::FirstShotReact);
}

// Answers the agent's own shooting clip, whereas OnPlayerShot answers the player's gun.
void AgentController::OnShot() {
    const engine::Vector3 from = _agentView->BulletsSpawnPos();
    PlayerView* player = _levelsManager->GetPlayerView();
    // Nothing to aim at in a level authored without the player's body.
    if (player == nullptr) return;
    const engine::Vector3 to = player->GetTransform().Position() + kAimAbovePlayer;
    _bulletsManager->Fire(from, to);
    _soundPlayer->Play(ESound::Shot1, kShotVolume);
}

void AgentController::OnReactToShotAnimEnd() {
    // StayInFear plays the same ShotReact clip, so its end can arrive here too and must not set a
    // cowering civilian moving.
    if (_state != EAgentState::OnGetHit && _state != EAgentState::FirstShotReact) return;
    // A destination takes priority over shooting, so an enemy hit on its way runs on once the hit
    // clip ends. A civilian without a destination stays in its current state.
    if (_agentView->HasDestination()) {
        Transition(EAgentState::GoingToPosition);
    } else if (!IsCivil()) {
        Transition(EAgentState::Shooting);
    }
}

void AgentController::OnDestinationReached() {
    Transition(IsCivil() ? EAgentState::StayInFear : EAgentState::Shooting);
}

// --- Entry actions ---------------------------------------------------------------------------

void AgentController::PlayShotReactAnimation() { _agentView->AnimationTransition("ShotReact"); }

void AgentController::OnEnter_FirstShotReact() { PlayShotReactAnimation(); }

void AgentController::OnEnter_GoToPosition() {
    _agentView->AnimationTransition("Run");
    _agentView->GoToDestination();
}

void AgentController::OnEnter_Shooting() {
    _agentView->RotateToPlayer();
    _agentView->AnimationTransition("Shooting");
}

void AgentController::OnEnter_StayInFear() { PlayShotReactAnimation(); }

void AgentController::OnEnter_GetHit() { _agentView->AnimationTransition("GetHitReact"); }

void AgentController::OnEnter_Dead() {
    if (IsCivil() && _gameController != nullptr) {
        // Tested before the flag is set below: if two civilians die, the first starts the timer
        // and the second finds the flag true and starts none.
        if (!_gameController->IsCivilKilled()) {
            // The callback runs later, when the window object may be gone, so it holds a Ref and
            // tests what Get returns.
            engine::Ref<UINavigation> navigation(_uiNavigation);
            _lifetimeDisposables.Add(engine::Observable<>::Timer(kCivilianDefeatDelay).Subscribe([navigation] {
                if (UINavigation* windows = navigation.Get()) windows->ShowDefeatWindow("CIVILIAN KILLED");
            }));
        }
        _gameController->SetIsCivilKilled(true);
    }
    // From here on civilians and enemies share the steps, though the counts below change for
    // enemies only.
    Explode();
    UnbookSelf();
    UIGamePlay* hud = UIGamePlay::Current();
    if (!IsCivil() && hud != nullptr) {
        // Raised before the refresh, as in Initialize, so the HUD works from the new number.
        hud->killedEnemiesOnLevel += 1;
        hud->UpdateEnemiesLeft();
    }
}

void AgentController::Explode() { _agentView->Disable(); }

// Counterpart of the increment in Initialize, under the same conditions: with three enemies
// counted, one death leaves two.
void AgentController::UnbookSelf() {
    if (!IsCivil() && _gameController != nullptr) {
        _gameController->EnemyCount().SetValue(_gameController->EnemyCount().Value() - 1);
    }
}

}  // namespace game
