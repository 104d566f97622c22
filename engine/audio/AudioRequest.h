#pragma once

#include <memory>
#include <string>

#include "engine/audio/IAudioMixer.h"

namespace engine {

/// One request a RecordingAudioMixer received.
struct AudioRequest {
    /// Which mixer operation was asked for.
    enum class Kind {
        OneShot,    ///< PlayOneShot
        Play,       ///< Play (the source's own clip)
        Stop,       ///< Stop
        SetVolume,  ///< SetVolume
    };

    Kind kind = Kind::OneShot;               ///< the operation
    AudioSourceId source = 0;                ///< the source that asked
    std::string clipName;                    ///< the clip's name ("" for Stop and SetVolume)
    std::shared_ptr<const AudioClip> clip;   ///< the clip (nullptr for Stop and SetVolume)
    float volume = 0.0f;                     ///< 0..1 (0 for Stop)
    bool loop = false;                       ///< Play only: repeat until stopped

    /// True for a one-shot playback.
    bool IsOneShot() const { return kind == Kind::OneShot; }
};

/// Name of a request kind ("OneShot", "Play", "Stop", "SetVolume"), for messages.
inline const char* AudioRequestKindName(AudioRequest::Kind kind) {
    switch (kind) {
        case AudioRequest::Kind::OneShot: return "OneShot";
        case AudioRequest::Kind::Play: return "Play";
        case AudioRequest::Kind::Stop: return "Stop";
        case AudioRequest::Kind::SetVolume: return "SetVolume";
    }
    return "?";
}

}  // namespace engine
