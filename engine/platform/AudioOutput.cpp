/*
 * Settles the sound output once so callers need no null check: when the device fails to open, the
 * error text becomes the silent mixer's reason.
 */
#include "engine/platform/AudioOutput.h"

#include <string>

#include "engine/platform/SdlAudioMixer.h"
#include "engine/platform/SilentAudioMixer.h"

namespace engine {

std::shared_ptr<IAudioMixer> AudioOutput::Open(bool wantDevice) {
    if (!wantDevice) return std::make_shared<SilentAudioMixer>("headless run, no audio device opened");
    std::string error;
    if (auto mixer = SdlAudioMixer::TryOpen(&error)) return std::shared_ptr<IAudioMixer>(std::move(mixer));
    return std::make_shared<SilentAudioMixer>(error);
}

}  // namespace engine
