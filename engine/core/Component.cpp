/*
 * Connects a component to its world by way of owner and scene, for enabling, routines and removal
 * from the update list. Without an owner or scene there is no world: the stop methods then do
 * nothing, while GetWorld and StartRoutine throw.
 */
#include "engine/core/Component.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() {
    // A component torn down without passing through the world (its object deleted by
    // whoever owns a detached hierarchy) must not stay in the update list.
    if (_updateSlot >= 0 && _owner != nullptr && _owner->GetScene() != nullptr) {
        _owner->GetScene()->GetWorld().RemoveFromUpdateList(*this);
    }
}

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

World& Component::GetWorld() const {
    if (_owner == nullptr || _owner->GetScene() == nullptr) {
        throw std::logic_error("component is not in a scene, so it has no world");
    }
    return _owner->GetScene()->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // The flag is already stored, so a change made while the object is inactive is remembered. The
    // world is told just for a created component on a live, active object.
    if (_owner == nullptr || !_owner->IsLive() || !_owner->ActiveInHierarchy() || !_created) return;
    World& world = GetWorld();
    if (enabled) {
        world.EnableComponent(*this);
    } else {
        world.DisableComponent(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (_owner == nullptr || !_owner->IsLive() || !_owner->ActiveInHierarchy()) {
        throw std::logic_error("cannot start a routine on " + Describe() + ": its object is inactive");
    }
    // Lets StopAllRoutines skip the scheduler for components that have not started a routine.
    _hasRoutines = true;
    return GetWorld().GetClock().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (_owner == nullptr || _owner->GetScene() == nullptr) return;
    GetWorld().GetClock().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (!_hasRoutines || _owner == nullptr || _owner->GetScene() == nullptr) return;
    GetWorld().GetClock().Routines().StopAllOwnedBy(this);
}

// Works without an owner too, giving text such as "Camera on '(detached)'".
std::string Component::Describe() const {
    return Type().Name() + " on '" + (_owner != nullptr ? _owner->Path() : std::string("(detached)")) + "'";
}

}  // namespace engine
