#pragma once

#include "engine/core/Component.h"
#include "engine/core/Keyboard.h"

namespace engine {

/// Lets a desktop keyboard work a touch control: while `key` is held, the platform's
/// input mapping holds a pointer down on the centre of this element (as a finger would),
/// and mouse movement or the arrow keys drag that pointer. With `look` set, the element is
/// also where the arrow keys (and W, A, S, D) start a look drag when no key-held pointer
/// is down. The events go through the EventSystem like any touch, so the game sees no
/// difference between a finger and a key.
///
/// The component only marks the element; the mapping (engine/platform/InputMapper) finds
/// the active, enabled markers when a key goes down.
class KeyPointer final : public Component {
    LONGSHOT_COMPONENT(KeyPointer)

public:
    // --- Editor fields ----------------------------------------------------------------------
    /// The key that holds a pointer on this element (Space by default).
    Key key = Key::Space;
    /// True when this element is where the look keys start their drag (a look area); such
    /// a marker holds nothing on its `key`.
    bool look = false;

    /// Declares the editor fields (both optional).
    static void DescribeFields(FieldSet<KeyPointer>& f) {
        f.Optional("key", &KeyPointer::key);
        f.Optional("look", &KeyPointer::look);
    }
};

}  // namespace engine
