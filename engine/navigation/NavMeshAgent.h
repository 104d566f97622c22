#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class NavigationWorld;

/// Runs its object over the navigation mesh to a destination: the world's NavigationWorld
/// finds the path, steers the agent round corners and other agents within its speed and
/// acceleration, writes the position to the object's transform and turns the object about
/// the world up axis towards where it moves. The agent takes part while enabled and
/// active; disabled, it stands still, leaves the crowd and forgets its path.
///
/// A destination asked for becomes a pending path, which the next update step turns into a
/// path; once the agent is within StoppingDistance() of the path's end it stops, and has
/// neither a pending path nor a path. Moving the transform by hand acts as a Warp that keeps
/// the destination.
class NavMeshAgent final : public Component {
    LONGSHOT_COMPONENT(NavMeshAgent)
public:
    /// Editor fields: speed, angularSpeed, acceleration, stoppingDistance, radius, height
    /// (all optional).
    static void DescribeFields(FieldSet<NavMeshAgent>& f) {
        f.Optional("speed", &NavMeshAgent::_speed);
        f.Optional("angularSpeed", &NavMeshAgent::_angularSpeed);
        f.Optional("acceleration", &NavMeshAgent::_acceleration);
        f.Optional("stoppingDistance", &NavMeshAgent::_stoppingDistance);
        f.Optional("radius", &NavMeshAgent::_radius);
        f.Optional("height", &NavMeshAgent::_height);
    }

    // --- Movement settings -------------------------------------------------------------------
    /// Top speed, world units per second.
    float Speed() const { return _speed; }
    void SetSpeed(float speed);
    /// Fastest turn towards the direction of motion, degrees per second.
    float AngularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { _angularSpeed = degreesPerSecond; }
    /// Largest change of velocity, world units per second².
    float Acceleration() const { return _acceleration; }
    void SetAcceleration(float acceleration);
    /// How close to the end of its path the agent stops, world units.
    float StoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float distance) { _stoppingDistance = distance; }
    /// Radius other agents keep clear of, world units.
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    /// Height of the agent, world units.
    float Height() const { return _height; }
    void SetHeight(float height);

    // --- Destination -----------------------------------------------------------------------
    /// Sends the agent to the mesh point nearest `point`. False (and the old path kept) when
    /// there is no mesh, the agent is off it, or no mesh point lies near `point`.
    bool SetDestination(const Vector3& point);
    /// The mesh point last set as destination (the agent's position when none was set).
    Vector3 Destination() const;
    /// True between SetDestination and the update step that computes the path.
    bool PathPending() const;
    /// True while the agent has a path it has not finished.
    bool HasPath() const;
    /// Distance left along the path, world units: 0 without a path, the straight-line
    /// distance while the path is pending.
    float RemainingDistance() const;
    /// Forgets the path and destination; the agent stops where it is.
    void ResetPath();

    // --- Motion ----------------------------------------------------------------------------
    /// Current velocity, world units per second (zero when not on the mesh).
    Vector3 Velocity() const;
    /// True while the agent holds still on its path (it brakes at its acceleration).
    bool IsStopped() const { return _isStopped; }
    void SetIsStopped(bool stopped);
    /// Moves the agent at once to the mesh point nearest `point`, forgetting its path.
    /// False (and the agent left where it was) when no mesh point is near.
    bool Warp(const Vector3& point);
    /// True while the agent stands on the mesh and is moved by the crowd.
    bool IsOnNavMesh() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;

    void ParametersChanged();

    float _speed = 3.5f;
    float _angularSpeed = 120.0f;
    float _acceleration = 8.0f;
    float _stoppingDistance = 0.0f;
    float _radius = 0.5f;
    float _height = 2.0f;
    bool _isStopped = false;

    // Kept by the NavigationWorld.
    NavigationWorld* _navigation = nullptr;
    int _crowdIndex = -1;            // slot in the crowd, -1 when not in it
    bool _hasTarget = false;         // a destination is being followed
    bool _hasDestination = false;    // a destination was set and not reset since
    Vector3 _destination{0.0f};      // the mesh point of the destination
    Vector3 _writtenPosition{0.0f};  // the position last written to the transform
    float _remainingDistance = 0.0f;
};

}  // namespace engine
