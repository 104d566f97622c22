/*
 * Small helpers over the current world and the screen.
 */
#include "game/core/Utils.h"

#include "engine/core/Screen.h"
#include "engine/core/World.h"

namespace game {

void Utils::DestroyChildren(engine::Transform& transform) {
    // Counting down keeps lower indices valid even if a destroyed child leaves the list at once.
    for (int i = transform.ChildCount() - 1; i >= 0; --i) {
        engine::World::Current().Destroy(transform.GetChild(i).Owner());
    }
}

engine::Vector2Int Utils::ScreenSize() { return engine::Screen::Size(); }

}  // namespace game
