#pragma once

namespace game {

/// Registers the destructible environment's components with the component registry.
void RegisterEnvironmentTypes();

}  // namespace game
