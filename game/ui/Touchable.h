#pragma once

#include "engine/ui/Text.h"

namespace game {

/// An invisible touch area: a text label left without text, which draws nothing but still
/// takes pointer hits over its rectangle. It adds no behaviour of its own.
class Touchable : public engine::Text {
    LONGSHOT_COMPONENT(Touchable)
public:
    static void DescribeFields(engine::FieldSet<Touchable>& f) { engine::Text::DescribeFields(f); }
};

}  // namespace game
