/*
 * Puts a Space KeyPointer on the current gun's aim button unless a marker without 'look' already
 * uses Space.
 */
#include "app/KeyboardControls.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyPointer.h"
#include "game/gun/GunController.h"

namespace app {

bool KeyboardControls::Ensure(engine::World& world) {
    for (engine::KeyPointer* marker : world.FindAll<engine::KeyPointer>(true)) {
        // A 'look' marker on Space does not count, so the button still gets one.
        if (!marker->look && marker->key == engine::Key::Space) return false;
    }
    game::GunController* gun = game::GunController::Current();
    if (gun == nullptr || !gun->_aimButton) return false;
    gun->_aimButton->Owner().AddComponent<engine::KeyPointer>().key = engine::Key::Space;
    return true;
}

}  // namespace app
