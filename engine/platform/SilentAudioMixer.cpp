/*
 * Counts all four kinds of request in one total and drops their arguments, so a stop or a volume
 * change counts like a play.
 */
#include "engine/platform/SilentAudioMixer.h"

#include "engine/core/Log.h"

namespace engine {

SilentAudioMixer::SilentAudioMixer(std::string reason) : _reason(std::move(reason)) {
    // Reads the member because the parameter has been moved from.
    Log::Info("sound: " + _reason + "; the game runs without sound");
}

void SilentAudioMixer::PlayOneShot(AudioSourceId, std::shared_ptr<const AudioClip>, float) { ++_requests; }

void SilentAudioMixer::Play(AudioSourceId, std::shared_ptr<const AudioClip>, float, bool) { ++_requests; }

void SilentAudioMixer::Stop(AudioSourceId) { ++_requests; }

void SilentAudioMixer::SetVolume(AudioSourceId, float) { ++_requests; }

}  // namespace engine
