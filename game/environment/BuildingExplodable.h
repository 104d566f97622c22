#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/environment/IExplodable.h"

namespace engine {
class Collider;
class MeshRenderer;
class SceneObject;
}  // namespace engine

namespace game {

class PreExplodeManager;

/// A building that stands as one intact mesh until an explosion reaches it, then collapses
/// into its fragments, which the explosion throws.
class BuildingExplodable : public engine::Component, public IExplodable {
    LONGSHOT_COMPONENT(BuildingExplodable)
public:
    // --- Authored parts -----------------------------------------------------------------------
    /// The manager of the building's fragments; its object is switched on at creation so
    /// that the warm-up runs.
    engine::Ref<PreExplodeManager> preExplodeManager;
    /// The intact building's collider. It stays enabled after the collapse, so explosions
    /// still find it, but its object moves to CollapsedOutlineLayer so shots pass through.
    engine::Ref<engine::Collider> BigCollider;
    /// The intact building's mesh.
    engine::Ref<engine::MeshRenderer> BigRenderer;
    /// The object holding the fragments for the collapse.
    engine::Ref<engine::SceneObject> ShatterObject;

    /// The layer the outline's object moves to at the collapse: found by explosions, by no shot.
    static constexpr const char* CollapsedOutlineLayer = "ExplosionDetection";

    // --- IExplodable ---------------------------------------------------------------------------
    /// Collapses the building (again, on every call that finds BigCollider).
    void Explode(engine::Vector3 origin, float effectiveDistance, float force) override;

    static void DescribeFields(engine::FieldSet<BuildingExplodable>& f);

protected:
    void OnCreate() override;

private:
    void Activate(engine::Vector3 origin, float effectiveDistance, float force);
};

}  // namespace game
