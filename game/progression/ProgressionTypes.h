#pragma once

namespace game {

/// Registers the progression components (save manager, coin reward, next-rifle progress,
/// arsenal) so content can name them. Harmless to call twice.
void RegisterProgressionTypes();

}  // namespace game
