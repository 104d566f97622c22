#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

/// Identifies the audio source a request comes from; unique in the process, never 0.
using AudioSourceId = std::uint32_t;

/// What audio sources ask of the sound output. The front end implements it on the real
/// mixer; tests install a RecordingAudioMixer. Requests carry the source's id so the mixer
/// can keep each source's own clip on a voice of its own. Volumes are 0..1 (1 = the clip as
/// authored). All calls come from the main thread.
class IAudioMixer {
public:
    virtual ~IAudioMixer() = default;

    /// Plays `clip` once at `volume`, fire and forget: it overlaps everything else playing,
    /// including other one-shots of the same source, and nothing stops it early.
    virtual void PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume) = 0;
    /// Starts the source's own clip from its beginning, replacing what that source's own
    /// voice was playing; `loop` repeats it until stopped.
    virtual void Play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume, bool loop) = 0;
    /// Stops the source's own clip (its one-shots play on).
    virtual void Stop(AudioSourceId source) = 0;
    /// Changes the volume of the source's own clip while it plays.
    virtual void SetVolume(AudioSourceId source, float volume) = 0;
    /// Holds every sound where it is (the window or the page is hidden) or lets them go on.
    virtual void SetPaused(bool paused) = 0;
    /// Holds the sounds playing now where they are while new ones still play (a pause
    /// window's buttons are heard), or lets the held ones go on. A mixer that cannot tell the
    /// two apart holds everything.
    virtual void SetHeld(bool held) { SetPaused(held); }
};

}  // namespace engine
