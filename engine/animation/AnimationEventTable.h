#pragma once

#include "engine/animation/AnimationEvent.h"
#include "engine/core/EventTable.h"

namespace engine {

class AnimationEventReceiver;

/// The animation-event operations of one component class, by name (see EventTable), called
/// with the event a clip raised. Built once per class by AnimationEventReceiverOf.
using AnimationEventTable = EventTable<AnimationEventReceiver, const AnimationEvent&>;

}  // namespace engine
