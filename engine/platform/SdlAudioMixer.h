#pragma once

// Sound output on SDL2_mixer: it mixes many short chunks on a fixed set of channels, which
// is exactly what one-shot effects need, and opens whatever device SDL finds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/IAudioMixer.h"

namespace engine {

/// The desktop's mixer. Clips are converted once to the device's format and kept while
/// the mixer lives. One-shots take any free channel; when all are busy the one playing
/// longest is cut for the new sound, since in a firefight the newest shot matters most.
/// Each source's own clip (Play/Stop/SetVolume) keeps the channel it started on.
class SdlAudioMixer final : public IAudioMixer {
public:
    /// Channels mixed at once: enough for a firefight of eight rifles, their impacts and the
    /// interface sounds.
    static constexpr int DefaultChannels = 32;

    /// Opens the default audio device. Returns nullptr and puts SDL's reason in `error`
    /// when there is none (or it cannot be opened).
    static std::unique_ptr<SdlAudioMixer> TryOpen(std::string* error, int channels = DefaultChannels);

    ~SdlAudioMixer() override;
    SdlAudioMixer(const SdlAudioMixer&) = delete;
    SdlAudioMixer& operator=(const SdlAudioMixer&) = delete;

    void PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume) override;
    void Play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(AudioSourceId source) override;
    void SetVolume(AudioSourceId source, float volume) override;
    void SetPaused(bool paused) override;
    /// The channels playing now (Mix_Pause); channels started later play at once.
    void SetHeld(bool held) override;

    /// Channels mixed at once.
    int Channels() const { return _channels; }
    /// The device's sample rate (frames per second) and channel count.
    int DeviceRate() const { return _rate; }
    int DeviceChannels() const { return _deviceChannels; }

private:
    struct Converted;
    SdlAudioMixer(int channels, int rate, std::uint16_t format, int deviceChannels);
    Converted* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int StartOnChannel(Converted& chunk, float volume, int loops);

    int _channels;
    int _rate;
    std::uint16_t _format;
    int _deviceChannels;
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> _chunks;
    struct Voice {
        int channel;
        const void* chunk;  // the Mix_Chunk it started, to tell it from a later sound on the channel
    };
    std::unordered_map<AudioSourceId, Voice> _sourceChannels;
};

}  // namespace engine
