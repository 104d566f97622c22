#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A sound held in memory: a name, a sample rate, a channel count and its PCM samples as
/// floats from -1 to 1, interleaved frame by frame (left, right, left, right... for
/// stereo). Clips are shared and never change once made, so sources and the mixer hold
/// them by std::shared_ptr<const AudioClip>.
///
/// WAV files are read by hand: the three sample formats the game ships (8- and 16-bit
/// integer PCM, 32-bit float) are a few lines each, and the engine links no sound library
/// (the mixer that plays clips lives with the front end).
class AudioClip {
public:
    /// Makes a clip of `samples` (interleaved, -1..1) at `sampleRate` frames per second with
    /// `channels` channels. Throws std::invalid_argument when the rate or the channel count
    /// is below 1 or the samples are not a whole number of frames.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    // --- Making clips -----------------------------------------------------------------------
    /// A shared clip made from samples in memory (see the constructor).
    static std::shared_ptr<const AudioClip> Create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples);
    /// A shared clip of silence lasting `seconds` (rounded down to whole frames).
    static std::shared_ptr<const AudioClip> Silence(std::string name, float seconds, int sampleRate = 44100,
                                                    int channels = 1);
    /// Reads a WAV file (8- or 16-bit PCM, or 32-bit float; plain or extensible format). The
    /// clip is named after the file without its extension. Throws std::runtime_error naming
    /// the file and the problem when it cannot be read, is malformed or is unsupported.
    static std::shared_ptr<const AudioClip> LoadWav(const std::filesystem::path& path);
    /// Decodes the bytes of a WAV file already in memory into a clip named `name`; errors
    /// name `source` (a path, say) as the file.
    static std::shared_ptr<const AudioClip> ParseWav(std::span<const std::uint8_t> bytes, std::string name,
                                                     const std::string& source);

    // --- What it holds ----------------------------------------------------------------------
    /// The clip's name (a WAV file's name without its extension).
    const std::string& Name() const { return _name; }
    /// Frames per second.
    int SampleRate() const { return _sampleRate; }
    /// Channels per frame (1 mono, 2 stereo).
    int Channels() const { return _channels; }
    /// Number of frames (samples per channel).
    std::size_t FrameCount() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    /// Duration in seconds.
    float Length() const { return static_cast<float>(static_cast<double>(FrameCount()) / _sampleRate); }
    /// Every sample, -1..1, interleaved by frame.
    const std::vector<float>& Samples() const { return _samples; }

private:
    std::string _name;
    int _sampleRate;
    int _channels;
    std::vector<float> _samples;
};

}  // namespace engine
