#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine {

/// Implemented by components that want to know when a drag ends: the dragging pointer went
/// up. It is called on the object the drag belongs to (see IBeginDragHandler), after the
/// pointer-up and click handlers.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;

    /// Handles the event; an exception escaping it is logged and the event system goes on.
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};

}  // namespace engine
