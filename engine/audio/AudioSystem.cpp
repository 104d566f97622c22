/*
 * Looks up a world's audio module for callers that must work without one: a missing module means
 * no mixer and not muted.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/IAudioMixer.h"
#include "engine/core/World.h"

namespace engine {

IAudioMixer* AudioSystem::MixerOf(const World& world) {
    const AudioSystem* system = world.FindModule<AudioSystem>();
    return system != nullptr ? system->Mixer() : nullptr;
}

bool AudioSystem::IsMuted(const World& world) {
    const AudioSystem* system = world.FindModule<AudioSystem>();
    return system != nullptr && system->Muted();
}

}  // namespace engine
