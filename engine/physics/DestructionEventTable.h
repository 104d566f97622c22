#pragma once

#include "engine/core/EventTable.h"

namespace engine {

class DestructionEventReceiver;
class SceneObject;

/// The operations of one component class that destruction-kit events may call, by name (see
/// EventTable), called with the scene object of the piece the event is about. Built once per
/// class by DestructionEventReceiverOf.
using DestructionEventTable = EventTable<DestructionEventReceiver, SceneObject&>;

}  // namespace engine
