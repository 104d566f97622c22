#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine {

/// Implemented by components that want to know when a drag starts. A drag starts when a
/// pressed pointer moves past the event system's drag threshold and belongs to the nearest
/// object with a drag handler from the pressed element; its begin-drag handlers hear it
/// first, just before the first OnDrag.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;

    /// Handles the event; an exception escaping it is logged and the event system goes on.
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
};

}  // namespace engine
