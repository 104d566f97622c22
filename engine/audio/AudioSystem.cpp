/*
 * Keeps the pause and hold flags apart from the mixer, so that both outlive a change of mixer. The
 * static lookups only search the world for the module, and a world without one counts as having no
 * mixer and being neither paused nor muted.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/IAudioMixer.h"
#include "engine/core/World.h"

#include <utility>

namespace engine {

void AudioSystem::SetMixer(std::shared_ptr<IAudioMixer> mixer) {
    _mixer = std::move(mixer);
    // Runs after the move, so the new mixer is the one told.
    if (_mixer && _paused) _mixer->SetPaused(true);
    if (_mixer && _held) _mixer->SetHeld(true);
}

void AudioSystem::SetHeld(bool held) {
    _held = held;
    if (_mixer) _mixer->SetHeld(held);
}

void AudioSystem::SetPaused(bool paused) {
    _paused = paused;
    if (_mixer) _mixer->SetPaused(paused);
}

IAudioMixer* AudioSystem::MixerOf(const World& world) {
    const AudioSystem* system = world.FindModule<AudioSystem>();
    return system != nullptr ? system->Mixer() : nullptr;
}

bool AudioSystem::IsPaused(const World& world) {
    const AudioSystem* system = world.FindModule<AudioSystem>();
    return system != nullptr && system->Paused();
}

bool AudioSystem::IsMuted(const World& world) {
    const AudioSystem* system = world.FindModule<AudioSystem>();
    return system != nullptr && system->Muted();
}

}  // namespace engine
