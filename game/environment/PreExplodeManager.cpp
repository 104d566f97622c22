/*
 * Drives the fragments through warm-up and collapse. OnStart freezes each one and starts its
 * routine, PreExploded collects the reports, and ExplodeAll sets the flag that those routines and
 * the switch-off check.
 */
#include "game/environment/PreExplodeManager.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/environment/FragmentExplodable.h"

namespace game {

void PreExplodeManager::DescribeFields(engine::FieldSet<PreExplodeManager>& f) {
    f.Optional("fragmentExplodables", &PreExplodeManager::fragmentExplodables);
}

void PreExplodeManager::OnStart() {
    // Collapsed before its first frame: there is nothing left to warm up.
    if (_collapsed) return;
    for (const auto& ref : fragmentExplodables) {
        FragmentExplodable* fragment = ref.Get();
        if (fragment == nullptr) continue;
        // Keeps the fragment still during the two frames its routine waits before the push.
        if (engine::Rigidbody* body = fragment->_rigidbody.Get()) body->SetIsKinematic(true);
        fragment->PreloadExplode(*this);
    }
}

void PreExplodeManager::PreExploded(FragmentExplodable& from) {
    fragmentPreExplodabed.emplace_back(from);
    // With three fragments listed, the third report switches the object off.
    if (fragmentPreExplodabed.size() == fragmentExplodables.size() && !_collapsed) Owner().SetActive(false);
}

void PreExplodeManager::ExplodeAll(engine::Vector3 origin, float effectiveDistance, float force) {
    _collapsed = true;
    for (const auto& ref : fragmentExplodables) {
        FragmentExplodable* fragment = ref.Get();
        if (fragment == nullptr) continue;
        // Must precede Explode, which returns at once for a kinematic body.
        if (engine::Rigidbody* body = fragment->_rigidbody.Get()) body->SetIsKinematic(false);
        fragment->Explode(origin, effectiveDistance, force);
    }
}

}  // namespace game
