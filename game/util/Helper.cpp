/*
 * Halves collider sizes in place, so runs add up: 4 becomes 2, then 1.
 */
#include "game/util/Helper.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"

namespace game {

void Helper::Do() {
    for (engine::BoxCollider* box : Owner().GetComponentsInChildren<engine::BoxCollider>(true)) {
        box->SetSize(box->Size() / 2.0f);
    }
}

}  // namespace game
