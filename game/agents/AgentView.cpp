/*
 * Runs the scene side of an agent: its walk, its turn to the camera, its health and its death.
 * Calls from the behaviour start an animation, a walk or a turn, and the outcome goes back through
 * the arrival, damage and death signals. Damage enters through GetDamaged or Explode, which call
 * each other: a killing hit ends in a push, and a blast begins with a killing hit. The isDead flag
 * ends that loop, so it has to be set before anything else in the death sequence runs. OnCreate
 * prepares the weapon's body and the animation offset before play needs them.
 */
#include "game/agents/AgentView.h"

#include <cmath>
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentLookups.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/agents/HealthBarsManager.h"
#include "game/agents/RigidbodyHolder.h"
#include "game/core/BodyPartMono.h"
#include "game/core/LevelsManager.h"

namespace game {

namespace {
// The push a dying agent gives its own ragdoll and weapon: strength and radius (world units).
constexpr float kDeathPushForce = 450.0f;
constexpr float kDeathPushRadius = 15.0f;
// An explosion kills as a shot in the head for this much.
constexpr int kExplosionDamage = 999;
}  // namespace

AgentView::AgentView() = default;

AgentView::~AgentView() = default;

// Maps content names to members. The weapon, ragdolls and target are optional here, and the code
// that uses them tests for null or an empty list.
void AgentView::DescribeFields(engine::FieldSet<AgentView>& f) {
    f.Optional("_targetPosition", &AgentView::_targetPosition)
        .Optional("_isCivil", &AgentView::_isCivil)
        .Field("_navMeshAgent", &AgentView::_navMeshAgent)
        .Field("_bulletsSpawnPos", &AgentView::_bulletsSpawnPos)
        .Optional("_rigidbody", &AgentView::_rigidbody)
        .Optional("_rigidbodies", &AgentView::_rigidbodies)
        .Optional("_weapon", &AgentView::_weapon)
        .Field("startHealth", &AgentView::startHealth)
        .Field("healthBarPosition", &AgentView::healthBarPosition)
        .Field("headCollider", &AgentView::headCollider);
}

// The animator's uses test for null, so calls made before injection do nothing to it.
void AgentView::Inject(engine::Injector& injector) {
    _animator = &injector.Resolve<engine::Animator>();
    _levelsManager = &injector.Resolve<LevelsManager>();
}

// --- Lifecycle -------------------------------------------------------------------------------

void AgentView::OnCreate() {
    // An agent without a target has nowhere to walk, so its navigation is switched off.
    // RotateToPlayer still reads the turning speed from it.
    if (!_targetPosition && _navMeshAgent) _navMeshAgent->SetEnabled(false);
    PrepareWeaponBody();
    // The ragdoll and the weapon go to the scene's root on death.
    if (engine::Scene* scene = Owner().GetScene()) scene->ReserveRoots(2);
    // A random offset per agent keeps agents that share a clip from moving in step.
    _animationOffset = engine::Random::Shared().Value();
    if (_animator != nullptr) _animator->SetFloat("Offset", _animationOffset);
}

// Health is filled here rather than in OnCreate; until this runs, currentHealth is 0 and a hit of
// any positive damage would kill.
void AgentView::OnStart() { currentHealth = startHealth; }

// Arrival is found by polling: the walk is over once no path is being computed and none is left to
// follow. The pending test matters just after SetDestination, when the path may not exist yet.
// Without a navigation agent, the walk ends on the next update.
void AgentView::OnUpdate() {
    if (!_isWalking) return;
    engine::NavMeshAgent* agent = _navMeshAgent.Get();
    if (agent != nullptr && (agent->PathPending() || agent->HasPath())) return;
    // Cleared before the signal, so arrival is reported once per walk and a listener may start a
    // new walk from inside it.
    _isWalking = false;
    _onDestinationReached.Raise();
}

void AgentView::OnDestroy() { KillAllTweens(); }

// --- IAgentView ------------------------------------------------------------------------------

engine::Vector3 AgentView::Position() const { return GetTransform().Position(); }

// Falls back to the agent's own position when no spawn point is set.
engine::Vector3 AgentView::BulletsSpawnPos() const {
    return _bulletsSpawnPos ? _bulletsSpawnPos->Position() : GetTransform().Position();
}

float AgentView::RotationY() const { return GetTransform().EulerAngles().y; }

void AgentView::AnimationTransition(const std::string& triggerName) {
    if (_animator != nullptr) _animator->SetTrigger(triggerName);
}

void AgentView::AnimationInstant(const std::string& stateName) {
    if (_animator != nullptr) _animator->Play(stateName);
}

void AgentView::GoToDestination() {
    // Set even without a target, so that OnUpdate still reports an arrival and the behaviour can
    // move on.
    _isWalking = true;
    if (_navMeshAgent && _targetPosition) _navMeshAgent->SetDestination(_targetPosition->Position());
}

void AgentView::RotateToPlayer() {
    engine::Camera* camera = _levelsManager != nullptr ? _levelsManager->GetCamera() : nullptr;
    if (camera == nullptr) return;
    engine::Transform& transform = GetTransform();
    const engine::Vector3 d = camera->GetTransform().Position() - transform.Position();
    // The signed angle from (d.x, d.z) to (0, 1), counter-clockwise positive: the yaw that
    // faces the camera over the ground.
    const float heading = std::atan2(d.x, d.z) * 57.29577951308232f;
    // Height is left out of the heading, so the agent turns about the up axis without tilting. A
    // camera 3 units along x and 3 along z from the agent gives 45 degrees.
    const engine::Quaternion target = engine::Angles::AngleAxis(heading, engine::Axis::Up);
    const float angularSpeed = _navMeshAgent ? _navMeshAgent->AngularSpeed() : 0.0f;
    const float angle = engine::Angles::Between(transform.Rotation(), target);
    // The turn takes as long as the navigation agent's turning speed allows: an angle of 90 at a
    // speed of 120 gives 0.75 s. With no speed the duration is 0, which also avoids dividing by
    // zero.
    const float duration = angularSpeed > 0.0f ? angle / angularSpeed : 0.0f;
    engine::Tween::Rotate(transform, target, duration)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([self = engine::Ref<AgentView>(this)] {
            // The tween can outlive the view, so the callback holds a Ref and tests it. The
            // shooting speed is set to 1 only when the turn completes.
            AgentView* view = self.Get();
            if (view != nullptr && view->_animator != nullptr) view->_animator->SetFloat("ShootingSpeedMul", 1.0f);
        });
}

void AgentView::AddToHealthsManager() {
    if (HealthBarsManager* bars = HealthBarsManager::Current()) bars->AddEnemy(*this);
}

void AgentView::Disable() { Owner().SetActive(false); }

void AgentView::Die() { _onDieCommand.Raise(); }

// Finds tweens by the transform's address, the same object RotateToPlayer animates.
void AgentView::KillAllTweens() { engine::Tween::Kill(&GetTransform()); }

RigidbodyHolder* AgentView::Ragdoll() const { return _rigidbody.Get(); }

// --- Damage ----------------------------------------------------------------------------------

bool AgentView::WouldBeKilledBy(int damage, const engine::Collider* part) const {
    // The same rule as GetDamaged's: a head hit, or no health left after the hit.
    return !isDead && (currentHealth - damage <= 0 || (part != nullptr && part == headCollider.Get()));
}

void AgentView::GetDamaged(int damageValue, engine::Collider* hitPart) {
    if (isDead) return;
    OnDamaged.Raise(DamageTaken{damageValue, hitPart});
    currentHealth -= damageValue;
    // From 100 health, a body hit of 30 leaves 70 and is only reported; a further 70 leaves 0 and
    // goes on to death. A head hit goes on whatever health is left. A hit with no collider never
    // counts as a head hit.
    if (currentHealth > 0 && (hitPart == nullptr || hitPart != headCollider.Get())) {
        _onGetDamagedCommand.Raise();
        return;
    }

    // Set before the signal, so a listener that damages this agent again is turned away by the
    // test at the top.
    isDead = true;
    // The state machine's death entry runs inside: the body goes and the counts change.
    _onDieCommand.Raise();

    // Picks one ragdoll at random and stores it in _rigidbody, where Ragdoll() and Explode find
    // it. With an empty list, the authored one stays.
    if (!_rigidbodies.empty()) {
        const int index = engine::Random::Shared().Range(0, static_cast<int>(_rigidbodies.size()));
        _rigidbody = _rigidbodies[static_cast<std::size_t>(index)];
    }
    if (RigidbodyHolder* ragdoll = _rigidbody.Get()) {
        engine::SceneObject& object = ragdoll->Owner();
        // Detached before it is switched on, because an object under an inactive parent stays
        // inactive.
        object.GetTransform().SetParent(nullptr, true);
        object.SetActive(true);
        if (hitPart != nullptr) {
            if (const auto* tag = hitPart->Owner().GetComponent<BodyPartMono>()) ragdoll->ActivatePart(tag->BodyPart);
        }
    }
    if (engine::SceneObject* weapon = _weapon.Get()) {
        if (auto* body = weapon->GetComponent<engine::Rigidbody>()) {
            body->SetEnabled(true);
        } else {
            // Reached only when the weapon has no body, as when it was assigned after
            // PrepareWeaponBody ran.
            weapon->AddComponent<engine::Rigidbody>();
        }
        if (auto* collider = weapon->GetComponent<engine::Collider>()) collider->SetEnabled(true);
        weapon->GetTransform().SetParent(nullptr, true);
    }
    // The agent is dead by now, so the GetDamaged call inside Explode returns at once and only the
    // push is applied.
    Explode(GetTransform().Position(), kDeathPushRadius, kDeathPushForce);
}

void AgentView::Explode(engine::Vector3 origin, float effectiveDistance, float force) {
    // Passing the head collider makes the hit lethal whatever the health. A living agent gets the
    // death push inside this call and then the blast's own push below; one already dead gets only
    // the latter.
    GetDamaged(kExplosionDamage, headCollider.Get());
    if (RigidbodyHolder* ragdoll = _rigidbody.Get()) {
        for (const auto& bone : ragdoll->Rigidbodies) {
            if (bone) bone->AddExplosionForce(force, origin, effectiveDistance, 0.0f, engine::ForceMode::Force);
        }
    }
    if (engine::SceneObject* weapon = _weapon.Get()) {
        if (auto* body = weapon->GetComponent<engine::Rigidbody>()) {
            body->AddExplosionForce(force, origin, effectiveDistance, 0.0f, engine::ForceMode::Force);
        }
    }
}

void AgentView::PrepareWeaponBody() {
    engine::SceneObject* weapon = _weapon.Get();
    // A weapon that already has a body keeps it as authored.
    if (weapon == nullptr || weapon->GetComponent<engine::Rigidbody>() != nullptr) return;
    // Made now, switched off before it can enter the world, so that a death in play switches
    // it on rather than making a component.
    auto body = std::make_unique<engine::Rigidbody>();
    body->SetEnabled(false);
    weapon->AddComponent(std::move(body));
}

std::optional<engine::Vector3> AgentView::DestinationPoint() const {
    if (const engine::Transform* target = _targetPosition.Get()) return target->Position();
    return std::nullopt;
}

engine::NavMeshAgent* AgentView::NavAgent() const { return _navMeshAgent.Get(); }

}  // namespace game
