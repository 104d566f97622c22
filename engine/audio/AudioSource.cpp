/*
 * Turns calls on a source into mixer requests that carry the source's id. What the source itself
 * knows about its playback is kept here and timed by the world's real-time clock, never read back
 * from a mixer. Play notes the clip's length, loop flag and start time, and IsPlaying answers from
 * those notes. Enabling may start the clip, and disabling stops it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

namespace {

AudioSourceId NextSourceId() {
    // Main thread only, like every component; 0 stays free to mean "no source".
    static AudioSourceId last = 0;
    return ++last;
}

// NaN needs its own test: it fails both comparisons in std::clamp and would come back unchanged.
float ClampVolume(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

}  // namespace

AudioSource::AudioSource() : _id(NextSourceId()) {}

IAudioMixer* AudioSource::Mixer() const { return AudioSystem::MixerOf(GetWorld()); }

double AudioSource::Now() const { return GetWorld().GetClock().RealTime(); }

void AudioSource::SetVolume(float volume) {
    _volume = ClampVolume(volume);
    if (!IsPlaying()) return;
    if (IAudioMixer* mixer = Mixer()) mixer->SetVolume(_id, _volume);
}

void AudioSource::Play() {
    if (!_clip || !IsActiveAndEnabled()) return;
    // Recorded before the mute check, so a muted source still counts as playing.
    _playing = true;
    _playingLoops = _loop;
    _playingLength = _clip->Length();
    _startedAt = Now();
    if (AudioSystem::IsMuted(GetWorld())) return;
    // Clamped again because DescribeFields exposes _volume directly, past SetVolume.
    if (IAudioMixer* mixer = Mixer()) mixer->Play(_id, _clip, ClampVolume(_volume), _loop);
}

void AudioSource::Stop() {
    // A clip that ran out leaves _playing set, so a later Stop still sends its request.
    if (!_playing) return;
    _playing = false;
    if (IAudioMixer* mixer = Mixer()) mixer->Stop(_id);
}

bool AudioSource::IsPlaying() const {
    if (!_playing) return false;
    if (_playingLoops) return true;
    return Now() - _startedAt < static_cast<double>(_playingLength);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled()) return;
    const float scale = volumeScale > 0.0f ? volumeScale : 0.0f;  // also turns NaN into 0
    // A one-shot asked for while sound is held would burst out when it goes on again.
    if (AudioSystem::IsMuted(GetWorld()) || AudioSystem::IsPaused(GetWorld())) return;
    if (IAudioMixer* mixer = Mixer()) mixer->PlayOneShot(_id, std::move(clip), ClampVolume(_volume * scale));
}

void AudioSource::OnEnable() {
    if (_playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::DescribeFields(FieldSet<AudioSource>& f) {
    f.Optional("clip", &AudioSource::_clip)
        .Optional("volume", &AudioSource::_volume)
        .Optional("loop", &AudioSource::_loop)
        .Optional("playOnEnable", &AudioSource::_playOnEnable);
}

}  // namespace engine
