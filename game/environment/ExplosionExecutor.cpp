/*
 * Carries one blast to everything it reaches: a sphere query fills a shared buffer, each collider
 * found is traced up to an IExplodable, and the physics world is then told of the same blast. The
 * buffer is static, so a nested explosion would overwrite entries the loop has yet to visit.
 */
#include "game/environment/ExplosionExecutor.h"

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

void ExplosionExecutor::Explode(engine::Vector3 origin, float force, float radius) {
    // With no current world there is no physics module to query, and the blast is dropped
    // silently.
    if (!engine::World::HasCurrent()) return;
    auto& buffer = OverlapSphereResult();
    const int mask = ExplosionMask();
    engine::PhysicsWorld& physics = engine::World::Current().GetModule<engine::PhysicsWorld>();
    const int count = physics.OverlapSphereNonAlloc(origin, radius, buffer.data(), BufferSize, mask);
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = buffer[static_cast<std::size_t>(i)];
        if (collider == nullptr) continue;
        // Duplicates are not filtered: an explodable with two colliders in the sphere is called
        // twice.
        IExplodable* explodable = collider->GetComponentInParent<IExplodable>(true);
        if (explodable != nullptr) explodable->Explode(origin, radius, force);
    }
    // The same force reaches the pieces destruction kits hold at rest.
    physics.Explosion(force, origin, radius);
}

}  // namespace game
