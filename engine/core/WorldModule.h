#pragma once

#include "engine/core/FramePhase.h"

namespace engine {

class Scene;
class SceneObject;
class World;

/// A piece of the engine that runs inside a world's frame (tweens, physics, animation,
/// composition, rendering...). A module is made by World::GetModule<T>() on first use,
/// lives as long as the world, and is told about each frame step and scene event.
class WorldModule {
public:
    explicit WorldModule(World& world) : _world(world) {}
    virtual ~WorldModule() = default;
    WorldModule(const WorldModule&) = delete;
    WorldModule& operator=(const WorldModule&) = delete;

    /// Runs the module's work for one step of the frame. Fixed steps come once per physics
    /// step with the step's length in seconds; other phases get the frame's scaled delta.
    virtual void OnPhase(FramePhase phase, float deltaSeconds) {
        (void)phase;
        (void)deltaSeconds;
    }
    /// A scene's objects exist but none of their components has been created yet.
    virtual void OnSceneBuilt(Scene& scene) { (void)scene; }
    /// Every component of a newly loaded scene has run its creation step.
    virtual void OnSceneAwake(Scene& scene) { (void)scene; }
    /// A scene is about to be torn down (its objects still exist).
    virtual void OnSceneUnloading(Scene& scene) { (void)scene; }
    /// An object (and its hierarchy) is about to be destroyed.
    virtual void OnObjectDestroying(SceneObject& object) { (void)object; }
    /// Many objects may go at once from now until OnRemovalsEnd (the frame's deferred
    /// destruction, a scene unloading): a module may gather what leaves and settle it in one
    /// pass at the end. Nothing steps in between.
    virtual void OnRemovalsBegin() {}
    /// The objects of the removals begun with OnRemovalsBegin are gone.
    virtual void OnRemovalsEnd() {}

protected:
    World& GetWorld() const { return _world; }

private:
    World& _world;
};

}  // namespace engine
