#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/reactive/Signal.h"
#include "game/core/EAgentState.h"
#include "game/core/IAgentView.h"
#include "game/environment/IDamagable.h"
#include "game/environment/IExplodable.h"

namespace engine {
class Animator;
class Collider;
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

class LevelsManager;
class RigidbodyHolder;

/// The scene side of an agent, enemy or civilian: it walks the agent to its destination,
/// keeps its health, takes the player's shots and explosions, and on death swaps the body
/// for a ragdoll and drops the weapon. It reports arrival, non-lethal damage and death to
/// the agent's state machine through three signals.
class AgentView : public engine::Component,
                  public IAgentView,
                  public IDamagable,
                  public IExplodable,
                  public engine::IInjectable {
    LONGSHOT_COMPONENT(AgentView)
public:
    AgentView();
    ~AgentView() override;

    static void DescribeFields(engine::FieldSet<AgentView>& f);

    // --- IAgentView ------------------------------------------------------------------------
    bool IsCivil() const override { return _isCivil; }
    bool HasDestination() const override { return static_cast<bool>(_targetPosition); }
    engine::Vector3 Position() const override;
    engine::Vector3 BulletsSpawnPos() const override;
    float RotationY() const override;
    bool IsDead() const override { return isDead; }
    bool WouldBeKilledBy(int damage, const engine::Collider* part) const override;
    engine::Signal<>& OnDestinationReached() override { return _onDestinationReached; }
    engine::Signal<>& OnDieCommand() override { return _onDieCommand; }
    engine::Signal<>& OnGetDamagedCommand() override { return _onGetDamagedCommand; }
    void AnimationTransition(const std::string& triggerName) override;
    void AnimationInstant(const std::string& stateName) override;
    void GoToDestination() override;
    void RotateToPlayer() override;
    void AddToHealthsManager() override;
    void Disable() override;

    // --- Damage ------------------------------------------------------------------------------
    /// Takes `damageValue` hit points off; a hit on the head collider, or health at 0 or
    /// below, kills: the death is reported, the ragdoll and the weapon take over and are
    /// pushed away from the agent.
    void GetDamaged(int damageValue, engine::Collider* hitPart) override;
    /// Kills the agent as a head shot would, then pushes its ragdoll and weapon.
    void Explode(engine::Vector3 origin, float effectiveDistance, float force) override;
    /// Reports death and does nothing else (for editor-bound events).
    void Die();
    /// Kills the tweens on the agent's object without completing them.
    void KillAllTweens();

    // --- Read by the animation events and the health bars ---------------------------------
    /// The agent's animation offset, drawn in [0, 1] when it is created.
    float AnimationOffset() const { return _animationOffset; }
    /// Hit points at the start of the level.
    int startHealth = 100;
    /// Hit points left; may go below zero.
    int currentHealth = 0;

    // --- Observed by tools (the event trace) -------------------------------------------------
    /// One hit taken: the damage and the collider struck (null for an explosion's or an
    /// untagged hit), raised before the health change has any effect.
    struct DamageTaken {
        int damage = 0;
        engine::Collider* part = nullptr;
    };
    /// Raised on every GetDamaged call that lands (not once dead).
    engine::Signal<DamageTaken> OnDamaged;
    /// Raised with the new state each time the agent's behaviour changes state.
    engine::Signal<EAgentState> OnStateChanged;
    void StateChanged(EAgentState state) override {
        lastState = state;
        OnStateChanged.Raise(state);
    }
    /// The state last told (None before the behaviour starts).
    EAgentState lastState = EAgentState::None;
    /// Set by the killing damage.
    bool isDead = false;
    /// The anchor of the enemy's health bar.
    engine::Ref<engine::Transform> healthBarPosition;
    /// The collider whose hit kills at once.
    engine::Ref<engine::Collider> headCollider;

    /// The ragdoll shown on death (the chosen one once it died), or nullptr.
    RigidbodyHolder* Ragdoll() const;
    /// Where the agent runs to once alerted (its authored target's position now), or nothing
    /// for an agent without one.
    std::optional<engine::Vector3> DestinationPoint() const;
    /// The navigation agent that walks it, or nullptr.
    engine::NavMeshAgent* NavAgent() const;
    /// The weapon the agent holds, or nullptr.
    engine::SceneObject* Weapon() const { return _weapon.Get(); }

    /// Takes the animator and the level selection from the container.
    void Inject(engine::Injector& injector) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    friend struct AgentViewTestAccess;  // tests pick the offset the view would draw

    /// Gives the weapon, held without a body, the body it falls with once dropped, switched
    /// off until then.
    void PrepareWeaponBody();

    float _animationOffset = 0.0f;
    engine::Ref<engine::Transform> _targetPosition;
    bool _isCivil = false;
    engine::Ref<engine::NavMeshAgent> _navMeshAgent;
    engine::Ref<engine::Transform> _bulletsSpawnPos;
    engine::Ref<RigidbodyHolder> _rigidbody;
    std::vector<engine::Ref<RigidbodyHolder>> _rigidbodies;
    engine::Ref<engine::SceneObject> _weapon;
    engine::Animator* _animator = nullptr;
    LevelsManager* _levelsManager = nullptr;
    bool _isWalking = false;
    engine::Signal<> _onDestinationReached;
    engine::Signal<> _onDieCommand;
    engine::Signal<> _onGetDamagedCommand;
};

}  // namespace game
