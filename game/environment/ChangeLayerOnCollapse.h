#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/physics/DestructionEventReceiverOf.h"

namespace engine {
class SceneObject;
}

namespace game {

/// Works with a destruction kit: keeps the kit's pieces resting from its first frame on,
/// moves each piece the kit sets loose to the layer `ToLayer` (the kit's activation event
/// names "ShatterRigidOnActivationEvent"), and can push every loose piece on request.
class ChangeLayerOnCollapse : public engine::Component,
                              public engine::DestructionEventReceiverOf<ChangeLayerOnCollapse> {
    LONGSHOT_COMPONENT(ChangeLayerOnCollapse)
public:
    /// The kit's pieces; each carries a rigid body and a FragmentExplodable.
    std::vector<engine::Ref<engine::SceneObject>> ShatterRigids;
    /// The name of the layer that pieces set loose move to.
    std::string ToLayer;

    /// Pushes every piece with the explosion force (strength 450, radius 15, centred on this
    /// object); pieces still resting do not move. Nothing in the game calls it; content can
    /// connect it to a control or an event.
    void ExplodeAll();

    /// The layer number of ToLayer (-1 before the first frame, or for an undefined name).
    int TargetLayer() const { return _toLayer; }

    static void DescribeFields(engine::FieldSet<ChangeLayerOnCollapse>& f);
    static void DescribeDestructionEvents(engine::DestructionEventSet<ChangeLayerOnCollapse>& e);

    /// Strength and radius (world units) of ExplodeAll's push.
    static constexpr float PushForce = 450.0f;
    static constexpr float PushRadius = 15.0f;

protected:
    void OnStart() override;

private:
    void ShatterRigidOnActivationEvent(engine::SceneObject& piece);

    int _toLayer = -1;
};

}  // namespace game
