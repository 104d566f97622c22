/*
 * Holds an agent's settings and destination state, and passes path, steering and mesh requests to
 * the world's NavigationWorld. OnEnable looks that module up and registers the agent; OnDisable
 * removes it and clears the pointer. While the pointer is null, setters still store their values,
 * but requests return false and the velocity reads zero.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationWorld.h"

namespace engine {

void NavMeshAgent::OnEnable() {
    _navigation = &GetWorld().GetModule<NavigationWorld>();
    _navigation->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (_navigation != nullptr) _navigation->RemoveAgent(*this);
    _navigation = nullptr;
    // Destination() then falls back to the object's own position.
    _hasDestination = false;
}

void NavMeshAgent::SetSpeed(float speed) {
    _speed = std::max(0.0f, speed);
    ParametersChanged();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    _acceleration = std::max(0.0f, acceleration);
    ParametersChanged();
}

void NavMeshAgent::SetRadius(float radius) {
    _radius = std::max(0.0f, radius);
    ParametersChanged();
}

void NavMeshAgent::SetHeight(float height) {
    // The floor is 0.01 rather than 0, so a height set here stays positive.
    _height = std::max(0.01f, height);
    ParametersChanged();
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    _isStopped = stopped;
    ParametersChanged();
}

void NavMeshAgent::ParametersChanged() {
    if (_navigation != nullptr) _navigation->AgentParametersChanged(*this);
}

bool NavMeshAgent::SetDestination(const Vector3& point) {
    return _navigation != nullptr && _navigation->RequestDestination(*this, point);
}

Vector3 NavMeshAgent::Destination() const { return _hasDestination ? _destination : GetTransform().Position(); }

bool NavMeshAgent::PathPending() const { return _navigation != nullptr && _navigation->AgentPathPending(*this); }

bool NavMeshAgent::HasPath() const { return _navigation != nullptr && _navigation->AgentHasPath(*this); }

float NavMeshAgent::RemainingDistance() const {
    // The pending case comes first, so the result measures to the requested destination and not
    // along a path through _remainingDistance.
    if (PathPending()) return glm::distance(GetTransform().Position(), _destination);
    return HasPath() ? _remainingDistance : 0.0f;
}

void NavMeshAgent::ResetPath() {
    if (_navigation != nullptr) _navigation->ResetAgentPath(*this);
    // Both flags are cleared even without a NavigationWorld, so Destination() reads the object's
    // position afterwards.
    _hasTarget = false;
    _hasDestination = false;
}

Vector3 NavMeshAgent::Velocity() const {
    return _navigation != nullptr ? _navigation->AgentVelocity(*this) : Vector3(0.0f);
}

bool NavMeshAgent::Warp(const Vector3& point) { return _navigation != nullptr && _navigation->WarpAgent(*this, point); }

bool NavMeshAgent::IsOnNavMesh() const { return _navigation != nullptr && _navigation->AgentOnMesh(*this); }

}  // namespace engine
