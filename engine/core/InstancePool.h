#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

class SceneObject;
class Transform;

namespace detail {
struct InstancePoolState;
}

/// Instances of one template that come and go in play (bullets, effects, debris) without
/// being made and destroyed each time: Take hands out an idle instance, activated (its
/// components run OnEnable, not OnCreate again), or makes one when none is idle; Release takes
/// it back at the end of the frame's after-update step, deactivated. Once the pool has made
/// as many as are in play at the busiest moment, taking and releasing allocate nothing.
///
/// An instance keeps its components' state between uses: a component that a pool reuses sets
/// itself up in OnEnable. Instances live in their scene like any object: they go when it
/// unloads, and the pool forgets them. Main thread only.
class InstancePool {
public:
    /// Makes a fresh instance, active, in a loaded scene (World::Instantiate, a factory...).
    using Make = std::function<SceneObject&()>;

    /// A pool that makes its instances with `make`.
    explicit InstancePool(Make make);
    /// Idle instances are destroyed; instances in play are destroyed when released.
    ~InstancePool();
    InstancePool(const InstancePool&) = delete;
    InstancePool& operator=(const InstancePool&) = delete;

    /// An idle instance, activated where it was left, or a new one; place it after taking it.
    SceneObject& Take();
    /// Makes instances until `count` are idle, so that the first uses in play make none.
    void Prewarm(std::size_t count);

    /// Makes a fresh instance under `holder`, an inactive object: composed (cloned, injected)
    /// but not brought to life.
    using MakeHeld = std::function<SceneObject&(Transform& holder)>;
    /// Makes instances with `make` until `count` wait held back under `holder` (inactive), so
    /// that taking them in play makes nothing and adds no component: unlike Prewarm, nothing
    /// of them runs or enters the physics world until Take moves one to its scene's root,
    /// where it comes to life as a fresh instance would (OnCreate, then OnEnable), as it was
    /// authored. Held instances are taken only once the idle ones are used up, last made first.
    void Stock(std::size_t count, Transform& holder, const MakeHeld& make);

    /// Instances waiting to be taken (idle and held back).
    std::size_t IdleCount() const;
    /// Instances made so far and not destroyed (idle and in play).
    std::size_t MadeCount() const;

    /// Gives `instance` back to the pool that made it at the end of this frame's after-update
    /// step; an object of no pool is destroyed (World::Destroy). Releasing twice is once.
    static void Release(SceneObject& instance);
    /// As Release, once `seconds` of scaled time have passed (World::Destroy with a delay for
    /// an object of no pool). A later Release or Take replaces the delay.
    static void ReleaseAfter(SceneObject& instance, float seconds);

private:
    std::shared_ptr<detail::InstancePoolState> _state;
};

}  // namespace engine
