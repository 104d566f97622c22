#pragma once

#include "engine/math/Vector.h"

namespace engine {

class SceneObject;

/// What produced a pointer: a finger or one of the mouse buttons.
enum class PointerKind {
    Touch,        ///< a finger on a touch screen
    MouseLeft,    ///< the left (primary) mouse button
    MouseRight,   ///< the right mouse button
    MouseMiddle,  ///< the middle mouse button
};

/// One pointer event as handlers see it. Positions are screen pixels, origin bottom left,
/// y up. The object pointers are valid for the duration of the handler call only: keep a
/// Ref if one must outlive it.
struct PointerEvent {
    int pointerId = 0;                      ///< which pointer (finger or mouse button) this is
    PointerKind kind = PointerKind::Touch;  ///< what produced the pointer
    Vector2 position{0.0f};                 ///< where the pointer is now, pixels
    Vector2 delta{0.0f};                    ///< movement since this pointer's previous event, pixels
    Vector2 pressPosition{0.0f};            ///< where the pointer went down, pixels
    bool dragging = false;                  ///< a drag of this pointer is in progress
    SceneObject* pressedElement = nullptr;  ///< the top-most raycast target under the press, or null
    SceneObject* currentElement = nullptr;  ///< the top-most raycast target under the pointer now, or null
};

}  // namespace engine
