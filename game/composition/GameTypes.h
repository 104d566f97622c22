#pragma once

namespace game {

/// Makes every type that game content can name known to the content loader: the engine's
/// own, then each game subsystem's components and config assets. Call once at start-up.
void RegisterGameTypes();

}  // namespace game
