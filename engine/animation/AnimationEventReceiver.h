#pragma once

#include "engine/animation/AnimationEventTable.h"

namespace engine {

/// What an animator looks for on the components of its object when a clip raises an
/// event. Components do not implement it by hand: they derive AnimationEventReceiverOf.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;

    /// The operations this component's class answers to.
    virtual const AnimationEventTable& AnimationEventOperations() const = 0;

protected:
    AnimationEventReceiver() = default;
    AnimationEventReceiver(const AnimationEventReceiver&) = default;
    AnimationEventReceiver& operator=(const AnimationEventReceiver&) = default;
};

}  // namespace engine
