#pragma once

#include "engine/physics/DestructionEventReceiver.h"
#include "engine/physics/DestructionEventSet.h"
#include "engine/physics/DestructionEventTable.h"

namespace engine {

/// Base that lets the component class `C` receive destruction-kit events. `C` lists its
/// operations once, beside its members, in a static `DescribeDestructionEvents`:
///
///     class Debris : public engine::Component, public engine::DestructionEventReceiverOf<Debris> {
///         LONGSHOT_COMPONENT(Debris)
///     public:
///         static void DescribeDestructionEvents(engine::DestructionEventSet<Debris>& e) {
///             e.On("OnPieceActivated", &Debris::OnPieceActivated);
///         }
///     private:
///         void OnPieceActivated(engine::SceneObject& piece);
///     };
///
/// Content then names the operation on a kit's "onActivation" list.
template <class C>
class DestructionEventReceiverOf : public DestructionEventReceiver {
public:
    /// The operations of `C`, built on first use.
    const DestructionEventTable& DestructionEventOperations() const final { return Table(); }

    /// The operations of `C`, shared by all its instances.
    static const DestructionEventTable& Table() {
        static_assert(requires(DestructionEventSet<C>& e) { C::DescribeDestructionEvents(e); },
                      "a class deriving DestructionEventReceiverOf<C> declares "
                      "static void DescribeDestructionEvents(engine::DestructionEventSet<C>&)");
        return SharedEventTable<DestructionEventTable, DestructionEventSet<C>, C>(&C::DescribeDestructionEvents);
    }
};

}  // namespace engine
