#pragma once

namespace engine {
class World;
}

namespace app {

/// Gives the keyboard its controls in a level whose content marks none: the fire button
/// (the gun's aim button) gets a KeyPointer for Space, so Space holds it as a thumb would.
/// Content that marks its own KeyPointer for Space keeps it.
class KeyboardControls {
public:
    /// Adds the missing marker to the running game scene; true when one was added.
    static bool Ensure(engine::World& world);
};

}  // namespace app
