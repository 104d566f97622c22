#pragma once

#include <memory>

namespace engine {

class IAudioMixer;

/// Picks the sound output of a run.
class AudioOutput {
public:
    AudioOutput() = delete;

    /// The device's mixer (SdlAudioMixer) when `wantDevice` is set and a device opens;
    /// otherwise a SilentAudioMixer, which says once in the log why there is no sound.
    static std::shared_ptr<IAudioMixer> Open(bool wantDevice);
};

}  // namespace engine
