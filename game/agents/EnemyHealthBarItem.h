#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace game {

/// One enemy's health bar on the HUD: a filled image showing the share of health left.
class EnemyHealthBarItem : public engine::Component {
    LONGSHOT_COMPONENT(EnemyHealthBarItem)
public:
    /// The filled image whose fill shows the health fraction; may be empty.
    engine::Ref<engine::Image> barImage;

    /// Fills the bar to `_value` (0 empty, 1 full); nothing without an image.
    void SetBarProgress(float _value);

    static void DescribeFields(engine::FieldSet<EnemyHealthBarItem>& f) {
        f.Optional("barImage", &EnemyHealthBarItem::barImage);
    }
};

}  // namespace game
