#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine {

/// Implemented by components that react to the end of a press. The release goes to the
/// nearest object with a pointer-up handler from the element that was pressed (chosen at
/// the press), wherever the pointer is when it goes up.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;

    /// Handles the event; an exception escaping it is logged and the event system goes on.
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

}  // namespace engine
