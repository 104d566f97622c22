#pragma once

namespace game {

/// Registers the screen and HUD components (HUD, result windows, main menu) so content can name them. Harmless
/// to call more than once.
void RegisterUiTypes();

}  // namespace game
