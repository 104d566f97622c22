#pragma once

namespace game {

/// Registers the screen and HUD components (UIGamePlay) so content can name them. Harmless
/// to call more than once.
void RegisterUiTypes();

}  // namespace game
