/*
 * Holds a destruction kit's pieces kinematic from the first frame and moves each one to another
 * layer when the kit's activation event reports it. OnStart turns the layer name into a number
 * once, and the event handler relies on that cached number. ExplodeAll goes through
 * FragmentExplodable, which ignores a body that is still kinematic.
 */
#include "game/environment/ChangeLayerOnCollapse.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody.h"
#include "game/environment/FragmentExplodable.h"

namespace game {

void ChangeLayerOnCollapse::DescribeFields(engine::FieldSet<ChangeLayerOnCollapse>& f) {
    f.Field("ShatterRigids", &ChangeLayerOnCollapse::ShatterRigids).Field("ToLayer", &ChangeLayerOnCollapse::ToLayer);
}

void ChangeLayerOnCollapse::DescribeDestructionEvents(engine::DestructionEventSet<ChangeLayerOnCollapse>& e) {
    e.On("ShatterRigidOnActivationEvent", &ChangeLayerOnCollapse::ShatterRigidOnActivationEvent);
}

void ChangeLayerOnCollapse::OnStart() {
    _toLayer = engine::PhysicsLayers::IndexOf(ToLayer);
    if (_toLayer < 0) engine::Log::Error(Describe() + ": ToLayer '" + ToLayer + "' is no defined layer");
    for (const auto& piece : ShatterRigids) {
        if (!piece) continue;
        if (auto* body = piece->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
    }
}

void ChangeLayerOnCollapse::ShatterRigidOnActivationEvent(engine::SceneObject& piece) {
    // The number is -1 before OnStart and for an undefined name; the piece then keeps its layer.
    if (_toLayer >= 0) piece.SetLayer(_toLayer);
}

void ChangeLayerOnCollapse::ExplodeAll() {
    const engine::Vector3 centre = GetTransform().Position();
    for (const auto& piece : ShatterRigids) {
        if (!piece) continue;
        if (auto* fragment = piece->GetComponent<FragmentExplodable>()) fragment->Explode(centre, PushRadius, PushForce);
    }
}

}  // namespace game
