#pragma once

#include "engine/core/Component.h"

namespace game {

/// Authoring aid: halves every box collider on its object and below it.
class Helper : public engine::Component {
    LONGSHOT_COMPONENT(Helper)

public:
    /// Divides the size of every box collider on this object and all its descendants,
    /// inactive ones included, by 2 on all three axes; centres stay where they are. The
    /// authoring command connected to the component runs it.
    void Do();

    /// No editor fields.
    static void DescribeFields(engine::FieldSet<Helper>&) {}
};

}  // namespace game
