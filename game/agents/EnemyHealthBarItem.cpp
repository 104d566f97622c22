/*
 * Passes the health share to the bar's image, if one is set.
 */
#include "game/agents/EnemyHealthBarItem.h"

#include "engine/ui/Image.h"

namespace game {

void EnemyHealthBarItem::SetBarProgress(float _value) {
    if (barImage) barImage->SetFillAmount(_value);
}

}  // namespace game
