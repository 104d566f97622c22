#pragma once

#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineScheduler.h"

namespace engine {

class SceneObject;
class Transform;
class World;

/// A behaviour or piece of data attached to a scene object.
///
/// Lifecycle, driven by the world:
/// - OnCreate: once, the first time the object is active in the hierarchy of a loaded
///   scene (at load for active objects, at first activation for objects loaded inactive).
///   Injection happens before it.
/// - OnEnable / OnDisable: each time the component becomes enabled and active in the
///   hierarchy, and stops being so.
/// - OnStart: once, before the first OnUpdate.
/// - OnUpdate / OnLateUpdate: every frame while enabled, in the frame loop's update and
///   after-update steps.
/// - OnDestroy: once, when a created component is destroyed (deferred to the end of the
///   frame) or its scene unloads.
/// An exception escaping any step is logged as an error naming the component and its
/// object, and the frame goes on.
class Component : public Object {
public:
    /// What a component is, for the engine's per-frame loops that look for a few classes
    /// among all components of an object: a component says it once, when it is made, so
    /// those loops need no cast to find out.
    enum class Kind : unsigned char {
        Other,      ///< any component the frame loops do not look for
        Collider,   ///< a physics collider (engine/physics Collider and its shapes)
        Rigidbody,  ///< a physics body (engine/physics Rigidbody)
    };

    Component() = default;
    ~Component() override;

    /// What the component is (set once by its class when it is made).
    Kind GetKind() const { return _kind; }

    /// The class's type: name, factory and editor fields (from LONGSHOT_COMPONENT).
    virtual const ComponentType& Type() const = 0;

    // --- Placement -----------------------------------------------------------------------
    /// The scene object this component is attached to.
    SceneObject& Owner() const { return *_owner; }
    /// The owner's transform.
    Transform& GetTransform() const;
    /// The world the owner lives in. Only valid for components of objects in a scene.
    World& GetWorld() const;

    // --- Enabled state ---------------------------------------------------------------------
    /// The component's own enabled flag.
    bool Enabled() const { return _enabled; }
    /// Enables or disables the component (OnEnable / OnDisable run when it matters).
    void SetEnabled(bool enabled);
    /// True while the component is enabled and its object active in a loaded scene.
    bool IsActiveAndEnabled() const { return _isEnabledState; }
    /// True once Destroy was called on the component (it goes at the end of the frame).
    bool IsBeingDestroyed() const { return _pendingDestroy; }

    // --- Routines --------------------------------------------------------------------------
    /// Starts a timed routine owned by this component and runs its first step at once.
    /// It stops when the component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops one of this component's routines.
    void StopRoutine(RoutineHandle handle);
    /// Stops every routine of this component.
    void StopAllRoutines();

    // --- Lookups on the owner (see SceneObject) --------------------------------------------
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    /// "Class on 'path/of/object'", for messages.
    std::string Describe() const;

    /// True when the frame loop must visit it (OnStart, OnUpdate, OnLateUpdate); the
    /// component macro answers from the class itself.
    virtual bool InFrameLoop() const { return true; }

protected:
    /// A class the frame loops look for calls this in its constructor.
    explicit Component(Kind kind) : _kind(kind) {}

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class World;

    SceneObject* _owner = nullptr;
    Kind _kind = Kind::Other;
    bool _enabled = true;
    bool _created = false;         // OnCreate has run
    bool _isEnabledState = false;  // OnEnable has run without a matching OnDisable
    bool _started = false;         // OnStart has run
    bool _destroyed = false;       // OnDestroy has run
    bool _pendingDestroy = false;  // Destroy was called; removed at the end of the frame
    bool _hasRoutines = false;     // some routine was started (so disabling must stop them)
    int _updateSlot = -1;          // index in the world's update list, -1 when not listed
};

}  // namespace engine

#include "engine/core/SceneObject.h"
