#pragma once

namespace game {

/// Registers the sound components (SoundPlayer) so content can name them. Harmless to call
/// more than once.
void RegisterAudioTypes();

}  // namespace game
