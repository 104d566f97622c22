/*
 * Adds the sound component's type to the registry; it creates no player.
 */
#include "game/audio/AudioTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/audio/SoundPlayer.h"

namespace game {

void RegisterAudioTypes() { engine::ComponentRegistry::Register<SoundPlayer>(); }

}  // namespace game
