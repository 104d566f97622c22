#include "engine/physics/PhysicsInternal.h"

namespace engine::detail {

namespace {
/// Spare actors kept at most: more than a busy level's ragdolls and pooled bodies come and go
/// at once, few enough that a scene unloaded whole does not keep thousands.
constexpr std::size_t MaxSpareActors = 256;
}  // namespace

std::unique_ptr<PhysicsActor> PhysicsEngine::TakeSpareActor() {
    if (spareActors.empty()) return std::make_unique<PhysicsActor>();
    std::unique_ptr<PhysicsActor> actor = std::move(spareActors.back());
    spareActors.pop_back();
    return actor;
}

void PhysicsEngine::KeepSpareActor(std::unique_ptr<PhysicsActor> actor) {
    if (!actor) return;
    if (spareActors.size() >= MaxSpareActors) return;  // freed as it goes
    if (spareActors.capacity() == 0) spareActors.reserve(MaxSpareActors);
    // As new, but for the compound, whose list of children keeps its room.
    std::unique_ptr<btCompoundShape> compound = std::move(actor->compound);
    *actor = PhysicsActor{};
    if (compound) {
        for (int i = compound->getNumChildShapes(); i-- > 0;) compound->removeChildShapeByIndex(i);
        compound->recalculateLocalAabb();
    }
    actor->compound = std::move(compound);
    spareActors.push_back(std::move(actor));
}

}  // namespace engine::detail
