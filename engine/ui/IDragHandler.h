#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine {

/// Implemented by components that follow a drag. Every movement of the dragging pointer
/// reaches the object the drag belongs to (see IBeginDragHandler), wherever the pointer
/// is, also after it has left the object's element. The first call comes with the
/// movement that started the drag.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;

    /// Handles the event; an exception escaping it is logged and the event system goes on.
    virtual void OnDrag(const PointerEvent& event) = 0;
};

}  // namespace engine
