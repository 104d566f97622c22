#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine {

/// Implemented by components that react to a press. A press on an element goes to the
/// nearest object, from the element up through its ancestors, that has an active and
/// enabled pointer-down handler; every such handler on that object is called.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;

    /// Handles the event; an exception escaping it is logged and the event system goes on.
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

}  // namespace engine
