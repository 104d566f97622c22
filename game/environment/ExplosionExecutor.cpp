/*
 * Carries out an explosion in a fixed order: query the sphere, call the explodable found from each
 * collider, push the physics world, then report to the listener if one is set. The query buffer
 * and the list of reached objects are static and shared by every call, so the loop relies on no
 * explodable starting another explosion from inside its own Explode.
 */
#include "game/environment/ExplosionExecutor.h"

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/ComponentLookups.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/environment/IExplodable.h"

namespace game {

std::array<engine::Collider*, ExplosionExecutor::BufferSize>& ExplosionExecutor::OverlapSphereResult() {
    static std::array<engine::Collider*, BufferSize> buffer{};
    return buffer;
}

int ExplosionExecutor::ExplosionMask() {
    // Computed once: the layer table is filled from project settings before any level runs.
    static const int mask = engine::PhysicsLayers::GetMask({"Building", "Default", "ExplosionDetection"});
    return mask;
}

namespace {

ExplosionExecutor::Listener g_listener = nullptr;

}  // namespace

ExplosionExecutor::Listener ExplosionExecutor::SetListener(Listener listener) { return std::exchange(g_listener, listener); }

void ExplosionExecutor::Explode(engine::Vector3 origin, float force, float radius) { Explode(origin, force, radius, nullptr); }

void ExplosionExecutor::Explode(engine::Vector3 origin, float force, float radius, const engine::SceneObject* source) {
    if (!engine::World::HasCurrent()) return;
    static std::array<const engine::SceneObject*, BufferSize> reached{};
    std::size_t reachedCount = 0;
    auto& buffer = OverlapSphereResult();
    const int mask = ExplosionMask();
    engine::PhysicsWorld& physics = engine::World::Current().GetModule<engine::PhysicsWorld>();
    const int count = physics.OverlapSphereNonAlloc(origin, radius, buffer.data(), BufferSize, mask);
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = buffer[static_cast<std::size_t>(i)];
        if (collider == nullptr) continue;
        // Looked up per collider, not per prop: a prop with two colliders in the sphere is called
        // twice and reported twice.
        IExplodable* explodable = collider->GetComponentInParent<IExplodable>(true);
        if (explodable == nullptr) continue;
        if (g_listener != nullptr) {
            // IExplodable does not derive from Component, so the owner is reached by a cross-cast;
            // an explodable that is no component is listed as nullptr.
            const auto* component = dynamic_cast<const engine::Component*>(explodable);
            reached[reachedCount++] = component != nullptr ? &component->Owner() : nullptr;
        }
        // The order differs from this function's own parameters: radius goes first, as the
        // effective distance, then force.
        explodable->Explode(origin, radius, force);
    }
    // The same force reaches the pieces destruction kits hold at rest.
    physics.Explosion(force, origin, radius);
    if (g_listener != nullptr) {
        // The span views the static array, which the next explosion overwrites, so a listener that
        // keeps the list must copy it.
        g_listener(Report{origin, force, radius, source, std::span<const engine::SceneObject* const>(reached.data(), reachedCount)});
    }
}

}  // namespace game
