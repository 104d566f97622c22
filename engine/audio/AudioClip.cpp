/*
 * Turns WAV bytes, generated silence or ready-made samples into clips of interleaved floats.
 * Loading reads the whole file and hands it to ParseWav, which locates the format and data chunks,
 * validates the format, and only then decodes the samples. Each stage relies on the bounds and
 * values the previous one has checked, so their order matters. Every route ends in the
 * constructor, which checks the rate, the channel count and that the samples form whole frames.
 * Problems in a WAV file are thrown as runtime errors naming the source, bad constructor arguments
 * as invalid arguments.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/core/FileBytes.h"

namespace engine {

namespace {

// The parts of a WAV file we read: RIFF header "RIFF" <size> "WAVE", then chunks of
// <4-byte id> <32-bit little-endian size> <data, padded to an even length>. The "fmt "
// chunk describes the samples, the "data" chunk holds them; other chunks are skipped.
constexpr std::size_t RiffHeaderSize = 12;
constexpr std::size_t ChunkHeaderSize = 8;
// Covers the fields ReadFormat takes, the last being the two bytes at offset 14.
constexpr std::size_t MinFormatSize = 16;
// Reaches the end of the 16-byte sub-format GUID that starts at offset 24.
constexpr std::size_t ExtensibleFormatSize = 40;
constexpr std::uint16_t FormatPcm = 0x0001;
constexpr std::uint16_t FormatFloat = 0x0003;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Carries the source name through the parsing helpers so each message can begin with it. It keeps
// a reference, so the string must outlive this object.
class WavError {
public:
    explicit WavError(const std::string& source) : _source(source) {}
    [[noreturn]] void Fail(const std::string& problem) const {
        throw std::runtime_error("WAV file '" + _source + "': " + problem);
    }

private:
    const std::string& _source;
};

// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. Bytes 44 AC (hex) give 0xAC44, or 44100.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before shifting; otherwise the top byte would be shifted as a signed int
// and could run into its sign bit.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The view points into the file's bytes and has no terminator, so it must not outlive them.
std::string_view Tag(const std::uint8_t* p) { return {reinterpret_cast<const char*>(p), 4}; }

// A chunk id for a message: printable as it is, else in hex.
std::string Printable(std::string_view id) {
    std::string out;
    for (char c : id) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second. Either way they are written in hex.
        if (c >= 0x20 && c < 0x7F) {
            out += c;
        } else {
            static constexpr char Hex[] = "0123456789abcdef";
            // Going through unsigned char keeps both table indices within 0..15, so byte 0x1B
            // comes out as \x1b.
            const auto byte = static_cast<unsigned char>(c);
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    return out;
}

// A chunk's data as a range within the file's bytes. FindChunks creates one only after checking
// that the range fits.
struct Chunk {
    std::size_t offset;  // of the data, after the chunk header
    std::size_t size;
};

std::string FormatName(std::uint16_t tag) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "format tag 0x";
    // Takes four bits at a time from the top, so leading zeros are kept: 17 becomes 0x0011.
    for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(tag >> shift) & 0xF];
    return out;
}

/// The two chunks a clip needs, found after checking the RIFF header.
struct WavChunks {
    Chunk format;
    Chunk samples;
};

// Walks all chunks before judging what is missing, so the two needed may come in either order,
// with others between them.
WavChunks FindChunks(std::span<const std::uint8_t> bytes, const WavError& error) {
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
    if (size < RiffHeaderSize) {
        error.Fail("truncated header: " + std::to_string(size) + " bytes, a RIFF header needs " +
                   std::to_string(RiffHeaderSize));
    }
    if (Tag(data) != "RIFF") error.Fail("not a RIFF file (starts with '" + Printable(Tag(data)) + "')");
    if (Tag(data + 8) != "WAVE") error.Fail("not a WAVE file (RIFF form '" + Printable(Tag(data + 8)) + "')");

    std::optional<Chunk> format;
    std::optional<Chunk> samples;
    std::size_t at = RiffHeaderSize;
    // A stray byte or two after the last chunk is tolerated; a chunk that claims more than the
    // file holds is not.
    while (size - at >= ChunkHeaderSize) {
        const std::string_view id = Tag(data + at);
        const std::size_t chunkSize = U32(data + at + 4);
        const std::size_t body = at + ChunkHeaderSize;
        // The loop condition guarantees that `body` is at most `size`, so the subtraction cannot
        // wrap. Adding the declared size to `body` instead could overflow where size_t has 32
        // bits.
        if (chunkSize > size - body) {
            error.Fail("truncated '" + Printable(id) + "' chunk: it declares " + std::to_string(chunkSize) +
                       " bytes but " + std::to_string(size - body) + " remain");
        }
        // The first chunk of each kind wins; later duplicates are passed over.
        if (id == "fmt " && !format) format = Chunk{body, chunkSize};
        if (id == "data" && !samples) samples = Chunk{body, chunkSize};
        // Odd sizes are followed by a pad byte that the size does not count: a 5-byte body at 20
        // puts the next header at 26.
        at = body + chunkSize + (chunkSize & 1u);
        // Without this exit, `size - at` would wrap to a huge number and the loop would read past
        // the end.
        if (at > size) break;  // the pad byte of the last chunk may be missing
    }
    if (!format) error.Fail("missing 'fmt ' chunk");
    if (!samples) error.Fail("missing 'data' chunk");
    return WavChunks{*format, *samples};
}

/// What the 'fmt ' chunk says, once checked to be a layout the clip reads.
struct WavFormat {
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Reads the fields at their fixed offsets, then accepts only layouts DecodeSamples has a branch
// for. The caller must ensure that `formatSize` bytes are readable at `fmt`.
WavFormat ReadFormat(const std::uint8_t* fmt, std::size_t formatSize, const WavError& error) {
    if (formatSize < MinFormatSize) {
        error.Fail("'fmt ' chunk is " + std::to_string(formatSize) + " bytes, needs at least " +
                   std::to_string(MinFormatSize));
    }
    std::uint16_t formatTag = U16(fmt);
    WavFormat f;
    f.channels = U16(fmt + 2);
    f.sampleRate = U32(fmt + 4);
    f.blockAlign = U16(fmt + 12);
    f.bits = U16(fmt + 14);
    if (formatTag == FormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (formatSize < ExtensibleFormatSize) {
            error.Fail("extensible 'fmt ' chunk is " + std::to_string(formatSize) + " bytes, needs " +
                       std::to_string(ExtensibleFormatSize));
        }
        formatTag = U16(fmt + 24);
    }
    if (f.channels < 1) error.Fail("'fmt ' chunk gives 0 channels");
    // The upper limit also ensures that the rate fits the int that ParseWav converts it to.
    if (f.sampleRate < 1 || f.sampleRate > 1'000'000) {
        error.Fail("unsupported sample rate " + std::to_string(f.sampleRate) + " Hz");
    }

    // From here on `bits` is 8, 16 or 32, so the division by 8 is exact and never gives 0.
    const bool pcm = formatTag == FormatPcm && (f.bits == 8 || f.bits == 16);
    const bool floats = formatTag == FormatFloat && f.bits == 32;
    if (!pcm && !floats) {
        std::string what = formatTag == FormatPcm     ? "integer PCM"
                           : formatTag == FormatFloat ? "float"
                                                      : FormatName(formatTag);
        error.Fail("unsupported format: " + what + " with " + std::to_string(f.bits) +
                   " bits per sample (supported: 8- and 16-bit integer PCM, 32-bit float)");
    }
    // A frame is one sample for every channel: 16-bit stereo needs 2 * 2 = 4 bytes. Passing this
    // also makes the block align non-zero, and ParseWav divides by it.
    if (f.blockAlign != f.channels * (f.bits / 8)) {
        error.Fail("block align of " + std::to_string(f.blockAlign) + " bytes does not match " +
                   std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits");
    }
    return f;
}

/// The samples of a 'data' chunk of `count` samples of `bits` each, as -1..1.
std::vector<float> DecodeSamples(const std::uint8_t* in, std::size_t count, int bits) {
    // `count` covers all channels together, and the interleaved order of the file is kept. The
    // caller guarantees that `in` holds count * bits / 8 bytes.
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (bits == 8) {
            // 8-bit WAV samples are unsigned, centred on 128.
            out[i] = (static_cast<float>(in[i]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            // The cast to a signed type restores negative values: 0x8000 becomes -32768 and so
            // exactly -1, while the highest value, 32767, ends just below 1.
            out[i] = static_cast<float>(static_cast<std::int16_t>(U16(in + 2 * i))) / 32768.0f;
        } else {
            // Float files may carry peaks past full scale; the clip holds -1..1 like the others.
            // memcpy rather than std::bit_cast, which the web build's library lacks.
            const std::uint32_t bitsOfValue = U32(in + 4 * i);
            float value = 0.0f;
            std::memcpy(&value, &bitsOfValue, sizeof value);
            // NaN and infinities become silence. The test comes first because clamping would let
            // NaN through and turn an infinity into a full-scale peak.
            out[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
        }
    }
    return out;
}

}  // namespace

// The messages use `_name` because `name` has already been moved from when the body runs.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : _name(std::move(name)), _sampleRate(sampleRate), _channels(channels), _samples(std::move(samples)) {
    if (sampleRate < 1) throw std::invalid_argument("audio clip '" + _name + "' needs a sample rate of at least 1");
    if (channels < 1) throw std::invalid_argument("audio clip '" + _name + "' needs at least one channel");
    // The channel check above must come first, as this divides by the count. An empty clip passes;
    // 7 samples in 2 channels do not.
    if (_samples.size() % static_cast<std::size_t>(channels) != 0) {
        throw std::invalid_argument("audio clip '" + _name + "' has " + std::to_string(_samples.size()) +
                                    " samples, not a whole number of " + std::to_string(channels) +
                                    "-channel frames");
    }
}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::Silence(std::string name, float seconds, int sampleRate, int channels) {
    // Computed in double and rounded down to whole frames: 0.5 s at 44100 Hz gives 22050 frames. A
    // negative length gives an empty clip.
    const double frames = std::floor(std::max(0.0, static_cast<double>(seconds) * sampleRate));
    // Counting at least one channel keeps a negative number from turning into a huge size; the
    // original value still goes to Create, whose constructor rejects it.
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(std::max(channels, 1));
    return Create(std::move(name), sampleRate, channels, std::vector<float>(count, 0.0f));
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::filesystem::path& path) {
    const std::string source = path.string();
    const WavError error(source);
    int readError = 0;
    const std::optional<std::string> bytes = FileBytes::Read(path, readError);
    if (!bytes) {
        std::error_code status;
        // The error_code overloads keep these queries from throwing, so the caller gets the WAV
        // message. A path that exists as a file or directory is reported as unreadable, anything
        // else as one that cannot be opened.
        error.Fail(std::filesystem::is_regular_file(path, status) || std::filesystem::is_directory(path, status)
                       ? "could not be read"
                       : "cannot be opened");
    }
    // The clip is named after the file without folder or extension, so "sounds/shot.wav" gives
    // "shot", while messages use the full path. Decoding copies the samples out, so `bytes` need
    // only last for this call.
    return ParseWav({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, path.stem().string(), source);
}

std::shared_ptr<const AudioClip> AudioClip::ParseWav(std::span<const std::uint8_t> bytes, std::string name,
                                                     const std::string& source) {
    const WavError error(source);
    const WavChunks chunks = FindChunks(bytes, error);
    const WavFormat format = ReadFormat(bytes.data() + chunks.format.offset, chunks.format.size, error);
    if (chunks.samples.size % static_cast<std::size_t>(format.blockAlign) != 0) {
        error.Fail("'data' chunk of " + std::to_string(chunks.samples.size) + " bytes is not a whole number of " +
                   std::to_string(format.blockAlign) + "-byte frames");
    }
    // Counts samples, not frames: 8 bytes of 16-bit stereo are 4 samples in 2 frames.
    const std::size_t count = chunks.samples.size / static_cast<std::size_t>(format.bits / 8);
    std::vector<float> out = DecodeSamples(bytes.data() + chunks.samples.offset, count, format.bits);
    return Create(std::move(name), static_cast<int>(format.sampleRate), format.channels, std::move(out));
}

}  // namespace engine
