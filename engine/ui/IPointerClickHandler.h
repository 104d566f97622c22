#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine {

/// Implemented by components that react to a click: a press and a release over the same
/// clickable object (the nearest one with a click handler from the element under the
/// pointer), with no drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;

    /// Handles the event; an exception escaping it is logged and the event system goes on.
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

}  // namespace engine
