#pragma once

#include <string>

#include "engine/math/Vector.h"
#include "engine/reactive/Signal.h"
#include "game/core/EAgentState.h"

namespace engine {
class Collider;
}

namespace game {

/// What an agent's state machine sees of the agent in the scene: its kind, where it goes and
/// fires from, the animator triggers, and the three reports back (arrival, non-lethal damage,
/// death). Implemented by the agent's view.
class IAgentView {
public:
    virtual ~IAgentView() = default;

    // --- What the agent is ---------------------------------------------------------------
    /// True for a civilian, false for an enemy.
    virtual bool IsCivil() const = 0;
    /// True when the agent has a destination to run to.
    virtual bool HasDestination() const = 0;
    /// The agent's world position, world units.
    virtual engine::Vector3 Position() const = 0;
    /// World position of the muzzle its bullets leave from.
    virtual engine::Vector3 BulletsSpawnPos() const = 0;
    /// Yaw of the agent's world rotation, degrees.
    virtual float RotationY() const = 0;
    /// True once the agent has taken its killing damage.
    virtual bool IsDead() const { return false; }
    /// True when a hit of `damage` on `part` would kill the living agent (false once dead).
    virtual bool WouldBeKilledBy(int damage, const engine::Collider* part) const {
        (void)damage;
        (void)part;
        return false;
    }

    // --- Reports -----------------------------------------------------------------------
    /// Raised once per GoToDestination, when the agent has arrived.
    virtual engine::Signal<>& OnDestinationReached() = 0;
    /// Raised by the killing damage.
    virtual engine::Signal<>& OnDieCommand() = 0;
    /// Raised by damage the agent survives.
    virtual engine::Signal<>& OnGetDamagedCommand() = 0;

    // --- Commands ----------------------------------------------------------------------
    /// Sets the animator trigger `triggerName`.
    virtual void AnimationTransition(const std::string& triggerName) = 0;
    /// Plays the animator state `stateName` at once.
    virtual void AnimationInstant(const std::string& stateName) = 0;
    /// Runs to the destination; arrival is reported once.
    virtual void GoToDestination() = 0;
    /// Turns to face the player's camera over the ground.
    virtual void RotateToPlayer() = 0;
    /// Gives the agent a health bar.
    virtual void AddToHealthsManager() = 0;
    /// Takes the agent's body out of the scene (deactivates it).
    virtual void Disable() = 0;
    /// Told the agent's new state on every change (for observers; nothing by default).
    virtual void StateChanged(EAgentState state) { (void)state; }
};

}  // namespace game
