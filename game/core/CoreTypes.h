#pragma once

namespace game {

/// Registers the game core's components (level selection, body-part tags) and its config
/// assets (RootConfig, WeaponConfig, SoundConfig) so content can
/// name them. Harmless to call more than once.
void RegisterCoreTypes();

}  // namespace game
