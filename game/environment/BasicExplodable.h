#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/environment/IExplodable.h"
#include "game/environment/StartPartData.h"

namespace engine {
class Collider;
class MeshRenderer;
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace game {

/// A prop authored with a pre-broken copy of itself, which shatters when an explosion
/// reaches it: the intact mesh and collider go, the fragments under FragmentParent appear
/// and are thrown. When the level starts the fragments are shown, pushed once, put back
/// and hidden again (a warm-up of the fragments' physics and drawing).
class BasicExplodable : public engine::Component, public IExplodable {
    LONGSHOT_COMPONENT(BasicExplodable)
public:
    // --- Authored parts -----------------------------------------------------------------------
    /// The intact prop's collider; explosions find the prop through it.
    engine::Ref<engine::Collider> Collider;
    /// The intact prop's mesh.
    engine::Ref<engine::MeshRenderer> MeshRenderer;
    /// The parent of the fragments (each direct child carries a rigid body); inactive but
    /// for the warm-up and after the explosion.
    engine::Ref<engine::SceneObject> FragmentParent;

    // --- IExplodable ---------------------------------------------------------------------------
    /// Hides the intact prop, shows the fragments and pushes every fragment with the
    /// explosion force. Every call does all of it again.
    void Explode(engine::Vector3 origin, float effectiveDistance, float force) override;

    // --- State -------------------------------------------------------------------------------
    /// The fragments' bodies, in child order (filled when the component is created).
    const std::vector<engine::Ref<engine::Rigidbody>>& Fragments() const { return _fragments; }
    /// The fragments' recorded starting places, in fragment order.
    const std::vector<StartPartData>& StartPartDatas() const { return startPartDatas; }

    static void DescribeFields(engine::FieldSet<BasicExplodable>& f);

    /// Strength, radius (world units) and length (seconds) of the warm-up push.
    static constexpr float WarmUpForce = 450.0f;
    static constexpr float WarmUpRadius = 15.0f;
    static constexpr float WarmUpSeconds = 0.1f;

protected:
    void OnCreate() override;

private:
    engine::Routine DelayedInOut();

    std::vector<engine::Ref<engine::Rigidbody>> _fragments;
    std::vector<StartPartData> startPartDatas;
    // Set by the first explosion: a warm-up still running then leaves the broken prop be.
    bool _explodedDuringWarmUp = false;
    bool _warmingUp = false;
};

}  // namespace game
