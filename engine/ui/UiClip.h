#pragma once

#include <string>

#include "engine/core/Fields.h"

namespace engine {

/// One authored clip that a ClipPlayer can play: its name, its length and whether it
/// loops. This is all the widgets need to know to run a clip's clock; what a clip moves
/// (its curves and events) is the animation module's, which reads the clip by name.
struct UiClip {
    std::string name;            ///< the name Play is called with ("On", "Off", ...)
    float lengthSeconds = 0.0f;  ///< how long one run of the clip lasts, seconds
    bool loop = false;           ///< starts over at the end instead of stopping

    /// Declares the fields, so clips can be authored as records in a ClipPlayer's list.
    static void DescribeFields(FieldSet<UiClip>& f) {
        f.Field("name", &UiClip::name).Optional("lengthSeconds", &UiClip::lengthSeconds).Optional("loop", &UiClip::loop);
    }
};

}  // namespace engine
