#pragma once

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/AnimationEventSet.h"
#include "engine/animation/AnimationEventTable.h"

namespace engine {

/// Base that lets the component class `C` receive animation events. `C` lists its
/// operations once, beside its members, in a static `DescribeAnimationEvents`:
///
///     class Listener : public engine::Component, public engine::AnimationEventReceiverOf<Listener> {
///         LONGSHOT_COMPONENT(Listener)
///     public:
///         static void DescribeAnimationEvents(engine::AnimationEventSet<Listener>& e) {
///             e.On("OnShot", &Listener::OnShot);
///         }
///         void OnShot();
///     };
///
/// The table is built the first time an animator dispatches to a `C` and shared by every
/// instance afterwards.
template <class C>
class AnimationEventReceiverOf : public AnimationEventReceiver {
public:
    /// The operations of `C`, built on first use.
    const AnimationEventTable& AnimationEventOperations() const final { return Table(); }

    /// The operations of `C`, shared by all its instances.
    static const AnimationEventTable& Table() {
        static_assert(requires(AnimationEventSet<C>& e) { C::DescribeAnimationEvents(e); },
                      "a class deriving AnimationEventReceiverOf<C> declares "
                      "static void DescribeAnimationEvents(engine::AnimationEventSet<C>&)");
        return SharedEventTable<AnimationEventTable, AnimationEventSet<C>, C>(&C::DescribeAnimationEvents);
    }
};

}  // namespace engine
