#pragma once

namespace game {

/// Registers the progression components (SaveManager) so content can name them. Harmless to
/// call twice.
void RegisterProgressionTypes();

}  // namespace game
