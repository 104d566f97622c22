/*
 * Gathers a prop's fragment bodies at creation and starts a routine that warms them up over
 * several frames, while Explode may arrive at any point of it. The two flags carry that news:
 * Explode marks a break during the warm-up, and the routine checks the mark before its push and
 * again before restoring the fragments.
 */
#include "game/environment/BasicExplodable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void BasicExplodable::DescribeFields(engine::FieldSet<BasicExplodable>& f) {
    f.Field("Collider", &BasicExplodable::Collider)
        .Field("MeshRenderer", &BasicExplodable::MeshRenderer)
        .Field("FragmentParent", &BasicExplodable::FragmentParent);
}

void BasicExplodable::OnCreate() {
    _fragments.clear();
    if (engine::SceneObject* parent = FragmentParent.Get()) {
        _fragments.reserve(parent->Children().size());
        // A child without a rigid body still takes a slot, left empty, so slots follow child
        // order.
        for (const auto& child : parent->Children()) _fragments.emplace_back(child->GetComponent<engine::Rigidbody>());
    }
    StartRoutine(DelayedInOut());
}

engine::Routine BasicExplodable::DelayedInOut() {
    _warmingUp = true;
    co_await engine::WaitForFrame{};
    if (FragmentParent) FragmentParent->SetActive(true);
    for (const auto& fragment : _fragments) {
        // An empty slot records the prop's own place as a filler, keeping both lists aligned by
        // index for the restore below.
        const engine::Transform& t = fragment ? fragment->GetTransform() : GetTransform();
        startPartDatas.push_back(StartPartData{t.Position(), t.Rotation()});
    }
    co_await engine::WaitForFrame{};
    if (!_explodedDuringWarmUp) {
        const engine::Vector3 centre = GetTransform().Position();
        for (const auto& fragment : _fragments) {
            if (fragment) fragment->AddExplosionForce(WarmUpForce, centre, WarmUpRadius);
        }
    }
    co_await engine::WaitForSeconds{WarmUpSeconds};
    _warmingUp = false;
    // A prop broken meanwhile stays broken: putting the fragments back and hiding them
    // would leave nothing where the prop stood.
    if (_explodedDuringWarmUp) co_return;
    for (std::size_t i = 0; i < _fragments.size(); ++i) {
        engine::Rigidbody* fragment = _fragments[i].Get();
        if (fragment == nullptr) continue;
        // Drops the speed gained from the push, so the fragment does not carry it into its
        // restored place.
        fragment->SetVelocity(engine::Vector3(0.0f));
        fragment->GetTransform().SetPosition(startPartDatas[i].position);
        fragment->GetTransform().SetRotation(startPartDatas[i].rotation);
    }
    if (FragmentParent) FragmentParent->SetActive(false);
}

void BasicExplodable::Explode(engine::Vector3 origin, float effectiveDistance, float force) {
    // Matters only while the routine is running; once it has finished, nothing is left that could
    // hide the fragments again.
    if (_warmingUp) _explodedDuringWarmUp = true;
    if (Collider) Collider->SetEnabled(false);
    if (MeshRenderer) MeshRenderer->SetEnabled(false);
    if (FragmentParent) FragmentParent->SetActive(true);
    for (const auto& fragment : _fragments) {
        if (fragment) fragment->AddExplosionForce(force, origin, effectiveDistance);
    }
}

}  // namespace game
