/*
 * Pushes a loose fragment when an explosion reaches it, and runs the warm-up that its manager
 * starts. The warm-up is a routine: it waits two frames, frees and pushes the body, waits again,
 * then freezes the fragment at its recorded place and reports back. After each wait it asks the
 * manager anew whether the building has collapsed.
 */
#include "game/environment/FragmentExplodable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/environment/BasicExplodable.h"
#include "game/environment/PreExplodeManager.h"

namespace game {

void FragmentExplodable::DescribeFields(engine::FieldSet<FragmentExplodable>& f) {
    f.Optional("_rigidbody", &FragmentExplodable::_rigidbody);
}

void FragmentExplodable::OnCreate() { _rigidbody = GetComponent<engine::Rigidbody>(); }

void FragmentExplodable::Explode(engine::Vector3 origin, float effectiveDistance, float force) {
    engine::Rigidbody* body = _rigidbody.Get();
    if (body == nullptr || body->IsKinematic()) return;
    body->AddExplosionForce(force, origin, effectiveDistance);
}

void FragmentExplodable::PreloadExplode(PreExplodeManager& parent) {
    // Recorded before the routine starts, because the warm-up push moves the fragment away from
    // this pose.
    startPartData = StartPartData{GetTransform().Position(), GetTransform().Rotation()};
    StartRoutine(DelayedInOut(engine::Ref<PreExplodeManager>(parent)));
}

engine::Routine FragmentExplodable::DelayedInOut(engine::Ref<PreExplodeManager> parent) {
    co_await engine::WaitForFrame{};
    co_await engine::WaitForFrame{};
    // A building that collapsed meanwhile keeps its fragments loose: freezing them back in
    // the air would leave the building standing in pieces.
    if (parent && !parent->HasCollapsed()) {
        // The body must stop being kinematic before the push, since a kinematic body does not
        // respond to forces.
        if (engine::Rigidbody* body = _rigidbody.Get()) {
            body->SetIsKinematic(false);
            body->AddExplosionForce(BasicExplodable::WarmUpForce, parent->GetTransform().Position(),
                                    BasicExplodable::WarmUpRadius);
        }
    }
    co_await engine::WaitForSeconds{BasicExplodable::WarmUpSeconds};
    // Unlike the test before the push, a manager that is gone counts as not collapsed here, so the
    // fragment is still frozen and put back.
    if (!parent || !parent->HasCollapsed()) {
        _rigidbody = GetComponent<engine::Rigidbody>();
        if (engine::Rigidbody* body = _rigidbody.Get()) {
            body->SetIsKinematic(true);
            body->SetVelocity(engine::Vector3(0.0f));
        }
        GetTransform().SetPosition(startPartData.position);
        GetTransform().SetRotation(startPartData.rotation);
    }
    // Reports after a collapse too; the manager itself decides whether to switch off.
    if (PreExplodeManager* manager = parent.Get()) manager->PreExploded(*this);
}

}  // namespace game
