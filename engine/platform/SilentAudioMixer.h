#pragma once

#include <cstddef>
#include <string>

#include "engine/audio/IAudioMixer.h"

namespace engine {

/// The mixer of a run without sound (headless, CI, a machine without an audio device):
/// it accepts every request and plays nothing, so the game behaves exactly as with sound.
/// It says why once, in the log, when it is made.
class SilentAudioMixer final : public IAudioMixer {
public:
    /// A silent mixer; logs "sound: <reason>; the game runs without sound" at info level.
    explicit SilentAudioMixer(std::string reason);

    void PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume) override;
    void Play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(AudioSourceId source) override;
    void SetVolume(AudioSourceId source, float volume) override;
    /// Nothing plays, so there is nothing to hold.
    void SetPaused(bool) override {}

    /// Why there is no sound.
    const std::string& Reason() const { return _reason; }
    /// Requests received so far (they are dropped).
    std::size_t RequestCount() const { return _requests; }

private:
    std::string _reason;
    std::size_t _requests = 0;
};

}  // namespace engine
