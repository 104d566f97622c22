#pragma once

namespace game {

/// Registers the gun subsystem's components with the component registry.
void RegisterGunTypes();

}  // namespace game
