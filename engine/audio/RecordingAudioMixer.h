#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/AudioRequest.h"
#include "engine/audio/IAudioMixer.h"

namespace engine {

/// A mixer that plays nothing and records every request in order, for tests of whatever
/// makes sounds. Install it with World::GetModule<AudioSystem>().SetMixer.
class RecordingAudioMixer : public IAudioMixer {
public:
    // --- IAudioMixer: each call only appends a request --------------------------------------
    /// Records a OneShot request.
    void PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume) override;
    /// Records a Play request.
    void Play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    /// Records a Stop request.
    void Stop(AudioSourceId source) override;
    /// Records a SetVolume request.
    void SetVolume(AudioSourceId source, float volume) override;
    /// Records whether sound is held (nothing is appended to the requests).
    void SetPaused(bool paused) override { _paused = paused; }
    /// Records whether the sounds playing are held (nothing is appended to the requests).
    void SetHeld(bool held) override { _held = held; }

    // --- What was asked ---------------------------------------------------------------------
    /// Every request so far, oldest first.
    const std::vector<AudioRequest>& Requests() const { return _requests; }
    /// The one-shot requests so far, oldest first.
    std::vector<AudioRequest> OneShots() const;
    /// Number of one-shot requests for the clip named `clipName`.
    int CountOneShots(std::string_view clipName) const;
    /// True while sound is held by SetPaused.
    bool Paused() const { return _paused; }
    /// True while the sounds playing are held by SetHeld.
    bool Held() const { return _held; }
    /// Forgets every request.
    void Clear() { _requests.clear(); }

private:
    std::vector<AudioRequest> _requests;
    bool _paused = false;
    bool _held = false;
};

}  // namespace engine
