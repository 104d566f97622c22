#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/IAudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

/// A component that plays sounds: its own clip (Play / Stop, optionally looping) and any
/// number of overlapping one-shots (PlayOneShot). Requests go to the world's installed
/// mixer (AudioSystem); with none, nothing is heard but the source still keeps its state.
///
/// A source plays only while it is enabled on an active object: Play and PlayOneShot do
/// nothing otherwise, and disabling it stops its own clip (one-shots already started play
/// to their end). Playback runs on real time, so the time scale does not stretch it.
class AudioSource : public Component {
    LONGSHOT_COMPONENT(AudioSource)
public:
    /// A silent source at full volume with a fresh id.
    AudioSource();

    /// This source's id in mixer requests.
    AudioSourceId Id() const { return _id; }

    // --- Settings ---------------------------------------------------------------------------
    /// The source's own clip, played by Play.
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    /// Changes the clip for the next Play; what plays now goes on.
    void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
    /// Volume 0..1 of everything the source plays (values outside are clamped). A change
    /// reaches the source's own clip at once; one-shots keep the volume they started with.
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    /// Whether Play repeats the clip until stopped; takes effect at the next Play.
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    /// Whether the clip starts by itself each time the source is enabled.
    bool PlayOnEnable() const { return _playOnEnable; }
    void SetPlayOnEnable(bool playOnEnable) { _playOnEnable = playOnEnable; }

    // --- Playback ---------------------------------------------------------------------------
    /// Plays the source's own clip from the start (restarting it if it plays). Does nothing
    /// without a clip or while the source is not enabled on an active object.
    void Play();
    /// Stops the source's own clip; one-shots play on.
    void Stop();
    /// True while the source's own clip plays: from Play until Stop, the source being
    /// disabled, or (not looping) the clip's length in real seconds having passed.
    bool IsPlaying() const;
    /// Plays `clip` once at Volume × `volumeScale` (clamped to 0..1), overlapping every other
    /// sound, and leaving the source's own clip and its playback alone. Does nothing without
    /// a clip or while the source is not enabled on an active object.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

    // --- Editor fields ----------------------------------------------------------------------
    /// clip, volume, loop, playOnEnable (all optional: content may leave any at its default).
    static void DescribeFields(FieldSet<AudioSource>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    IAudioMixer* Mixer() const;
    double Now() const;

    AudioSourceId _id;
    std::shared_ptr<const AudioClip> _clip;
    float _volume = 1.0f;
    bool _loop = false;
    bool _playOnEnable = false;

    // The own clip's playback: what was started, when (real seconds), and whether it loops.
    bool _playing = false;
    bool _playingLoops = false;
    float _playingLength = 0.0f;
    double _startedAt = 0.0;
};

}  // namespace engine
