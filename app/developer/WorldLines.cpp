/*
 * Rebuilds the set of debug lines from the active scene, one block per layer switched on.
 * Colliders become box outlines through AddCollider; navigation and support add single segments.
 * Each call starts from an empty set, so the result depends only on the scene, the view and the
 * layers passed in.
 */
#include "app/developer/WorldLines.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Bounds.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DestructionKit.h"
#include "engine/render/DebugLines.h"
#include "game/developer/DeveloperView.h"

namespace app {

namespace {

constexpr engine::Color StaticCollider{0.35f, 1.0f, 0.45f, 0.75f};
constexpr engine::Color BodyCollider{1.0f, 0.6f, 0.15f, 0.9f};
constexpr engine::Color TriggerCollider{0.3f, 0.85f, 1.0f, 0.6f};
constexpr engine::Color MeshEdge{0.2f, 0.55f, 1.0f, 0.55f};
constexpr engine::Color Route{1.0f, 1.0f, 0.2f, 1.0f};
constexpr engine::Color Support{1.0f, 0.25f, 0.8f, 0.85f};

void AddCollider(const engine::Collider& collider, engine::DebugLines& lines) {
    // The trigger test comes first, so a trigger attached to a rigid body still gets the trigger
    // colour.
    const engine::Color& color = collider.IsTrigger()             ? TriggerCollider
                                 : collider.AttachedRigidbody() != nullptr ? BodyCollider
                                                                           : StaticCollider;
    engine::Vector3 corners[8];
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
        const engine::Transform& transform = collider.GetTransform();
        const engine::Vector3 half = box->Size() * 0.5f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the side on x, y and z: i = 5 (binary 101) gives +x,
            // -y, +z.
            const engine::Vector3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
            // Going through the transform makes the outline turn with the object.
            corners[i] = transform.TransformPoint(collider.Center() + half * sign);
        }
    } else {
        // Other shapes get their world bounds, an axis-aligned box, with corners numbered by the
        // same bits so that AddBox receives one order from both branches.
        const engine::Bounds bounds = collider.WorldBounds();
        for (int i = 0; i < 8; ++i) {
            corners[i] = {(i & 1) ? bounds.max.x : bounds.min.x, (i & 2) ? bounds.max.y : bounds.min.y,
                          (i & 4) ? bounds.max.z : bounds.min.z};
        }
    }
    lines.AddBox(corners, color);
}

}  // namespace

void CollectWorldLines(engine::World& world, const game::DeveloperView& view, const WorldLayers& layers,
                       engine::DebugLines& lines) {
    // Cleared before the scene check, so without an active scene the set ends up empty.
    lines.Clear();
    if (!world.HasActiveScene()) return;
    engine::Scene& scene = world.ActiveScene();
    if (layers.colliders) {
        for (const engine::Collider* collider : scene.FindAll<engine::Collider>()) {
            if (collider->IsActiveAndEnabled()) AddCollider(*collider, lines);
        }
    }
    if (layers.navigation) {
        // Lifted a little, so that the mesh shows over the ground it lies on.
        const engine::Vector3 lift{0.0f, 0.05f, 0.0f};
        // The module may be absent; the agents' routes below are drawn either way.
        if (const auto* navigation = world.FindModule<engine::NavigationWorld>()) {
            for (const auto& [from, to] : navigation->MeshEdges()) lines.Add(from + lift, to + lift, MeshEdge);
        }
        for (const game::DeveloperAgent& agent : view.Agents()) {
            // Starting at 1 joins each point to the one before: four points give three segments,
            // and a path of none or one gives nothing.
            for (std::size_t i = 1; i < agent.path.size(); ++i) lines.Add(agent.path[i - 1] + lift, agent.path[i] + lift, Route);
        }
    }
    if (layers.support) {
        for (const engine::DestructionKit* kit : scene.FindAll<engine::DestructionKit>()) {
            for (const auto& [from, to] : kit->SupportLinks()) lines.Add(from, to, Support);
        }
    }
}

}  // namespace app
