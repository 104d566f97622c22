/*
 * Builds small WAV files byte by byte and checks what AudioClip makes of them: the converted
 * samples for good files, the wording of the error for bad ones. Little-endian helpers feed the
 * chunk builders, Wave joins the chunks into a file image, and the fixture puts that image on disk
 * because LoadWav takes a path. Good and bad files sit in tables walked by a loop, so a new case
 * is normally one more row. The last test needs no file and checks clips created in memory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

using engine::AudioClip;
using Bytes = std::vector<std::uint8_t>;

namespace {

// --- Writing WAV files by hand, without the code under test ---------------------------------

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
// The array type only accepts a literal of exactly four characters; its terminating zero is not
// copied.
void Text(Bytes& out, const char (&id)[5]) { out.insert(out.end(), id, id + 4); }
// Low byte first, as RIFF stores its numbers. Bits above the sixteenth are dropped.
void Le16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Le32(Bytes& out, std::uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

/// A chunk: id, size and body, with the pad byte an odd size needs.
Bytes Chunk(const char (&id)[5], const Bytes& body) {
    Bytes out;
    Text(out, id);
    // The size counts the body without its pad byte: a 3-byte body declares 3 but makes a chunk of
    // 8 + 3 + 1 = 12 bytes.
    Le32(out, static_cast<std::uint32_t>(body.size()));
    Append(out, body);
    if (body.size() % 2 == 1) out.push_back(0);
    return out;
}

// The defaults describe mono 16-bit integer PCM at 8000 Hz, so a case names only what differs. The
// cases use designated initializers, which must follow the order of declaration, so reordering
// these fields breaks them.
struct Format {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    // Any value from 0 up is written as it stands, which lets a case contradict its channels and
    // bits.
    int blockAlign = -1;       // -1: channels × bits / 8
    int extensibleTag = -1;    // >= 0: write an extensible chunk with this sub-format
};

// The body takes 16 bytes in the plain form and 40 in the extensible one, where the 2-byte
// extension size and 22 more bytes follow.
Bytes FmtChunk(const Format& f) {
    Bytes body;
    const std::uint16_t align =
        static_cast<std::uint16_t>(f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8);
    // In the extensible form the tag field is ignored: 0xFFFE takes its place and the real format
    // goes into the extension.
    Le16(body, f.extensibleTag >= 0 ? 0xFFFE : f.tag);
    Le16(body, f.channels);
    Le32(body, f.rate);
    Le32(body, f.rate * align);
    Le16(body, align);
    Le16(body, f.bits);
    if (f.extensibleTag >= 0) {
        // Counts what is appended after it: 2 + 4 + 2 + 14 = 22 bytes.
        Le16(body, 22);        // extension size
        Le16(body, f.bits);    // valid bits
        Le32(body, 0);         // channel mask
        // The tag opens the 16-byte sub-format identifier, and the 14 fixed bytes below complete
        // it.
        Le16(body, static_cast<std::uint32_t>(f.extensibleTag));
        const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                       0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), rest, rest + 14);
    }
    return Chunk("fmt ", body);
}

/// "RIFF" <size> "WAVE" followed by the chunks.
Bytes Wave(std::initializer_list<Bytes> chunks) {
    Bytes body;
    Text(body, "WAVE");
    for (const Bytes& c : chunks) Append(body, c);
    Bytes out;
    Text(out, "RIFF");
    // Covers "WAVE" and the chunks but not the 8 bytes of "RIFF" and the size itself, so a file
    // without chunks declares 4 and is 12 bytes long.
    Le32(out, static_cast<std::uint32_t>(body.size()));
    Append(out, body);
    return out;
}

Bytes Pcm16(std::initializer_list<std::int16_t> samples) {
    Bytes out;
    // The cast keeps the two's complement bits: -32768 becomes 0x8000, written as the bytes 00 80.
    for (std::int16_t s : samples) Le16(out, static_cast<std::uint16_t>(s));
    return out;
}

Bytes Float32(std::initializer_list<float> samples) {
    Bytes out;
    // Copies the float's bit pattern; a plain conversion to an integer would turn 0.25 into 0.
    for (float s : samples) Le32(out, std::bit_cast<std::uint32_t>(s));
    return out;
}

// Each test gets a fresh fixture and so an empty folder. The process id keeps test processes that
// run side by side out of each other's files.
class WavFileTest : public ::testing::Test {
protected:
    WavFileTest() : _dir(std::filesystem::temp_directory_path() / ("longshot-wav-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_dir);
    }
    ~WavFileTest() override { std::filesystem::remove_all(_dir); }

    std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path path = _dir / name;
        // The stream closes when the function returns, so the bytes are on file before the caller
        // can load the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path _dir;
};

// --- Good files -----------------------------------------------------------------------------

struct GoodCase {
    // Serves as file stem, trace label and expected clip name: "mono16.wav" must load as "mono16".
    const char* name;
    Bytes file;
    int rate;
    int channels;
    // Expected values after conversion, with the channels interleaved as in the file.
    std::vector<float> samples;
};

TEST_F(WavFileTest, ReadsEverySupportedSampleFormat) {
    // 16-bit samples are expected divided by 32768, so 16384 gives 0.5 and 32767 stays just below
    // 1. 8-bit samples are unsigned around 128: 192 gives (192 - 128) / 128 = 0.5 and 0 gives -1.
    // Float samples pass through, except that 1.5 must come back limited to 1.
    const GoodCase cases[] = {
        {"mono16", Wave({FmtChunk({.rate = 22050}), Chunk("data", Pcm16({0, 16384, -32768, 32767, -8192}))}), 22050, 1,
         {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f, -0.25f}},
        {"stereo16",
         Wave({FmtChunk({.channels = 2, .rate = 44100}), Chunk("data", Pcm16({100, -100, 16384, -16384, 0, 32767}))}),
         44100, 2, {100.0f / 32768, -100.0f / 32768, 0.5f, -0.5f, 0.0f, 32767.0f / 32768}},
        {"mono8", Wave({FmtChunk({.bits = 8}), Chunk("data", Bytes{128, 255, 0, 192, 64})}), 8000, 1,
         {0.0f, 127.0f / 128.0f, -1.0f, 0.5f, -0.5f}},
        {"float", Wave({FmtChunk({.tag = 3, .rate = 48000, .bits = 32}), Chunk("data", Float32({0.25f, -0.75f, 1.5f}))}),
         48000, 1, {0.25f, -0.75f, 1.0f}},
        {"extensible float stereo",
         Wave({FmtChunk({.channels = 2, .bits = 32, .extensibleTag = 3}), Chunk("data", Float32({0.5f, -0.5f}))}), 8000,
         2, {0.5f, -0.5f}},
        {"extensible pcm", Wave({FmtChunk({.extensibleTag = 1}), Chunk("data", Pcm16({-16384}))}), 8000, 1, {-0.5f}},
        // Chunks we do not read, one of odd size with its pad byte, and data before fmt.
        {"other chunks", Wave({Chunk("LIST", Bytes{1, 2, 3}), Chunk("data", Pcm16({8192})), FmtChunk({}),
                               Chunk("cue ", Bytes{9, 9})}),
         8000, 1, {0.25f}},
        {"empty data", Wave({FmtChunk({}), Chunk("data", Bytes{})}), 8000, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = AudioClip::LoadWav(Write(std::string(c.name) + ".wav", c.file));
        EXPECT_EQ(clip->Name(), c.name);
        EXPECT_EQ(clip->SampleRate(), c.rate);
        EXPECT_EQ(clip->Channels(), c.channels);
        // Fatal on purpose: with differing sizes the loop below could index past the end of the
        // clip's samples.
        ASSERT_EQ(clip->Samples().size(), c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_FLOAT_EQ(clip->Samples()[i], c.samples[i]) << i;
        // A frame holds one sample per channel, so the six samples of "stereo16" make three
        // frames.
        EXPECT_EQ(clip->FrameCount(), c.samples.size() / static_cast<std::size_t>(c.channels));
    }
}

TEST_F(WavFileTest, LengthIsFramesOverRate) {
    Bytes samples(2 * 2 * 11025, 0);  // 11025 stereo 16-bit frames
    const auto clip = AudioClip::LoadWav(Write("half.wav", Wave({FmtChunk({.channels = 2, .rate = 22050}),
                                                                  Chunk("data", samples)})));
    EXPECT_EQ(clip->FrameCount(), 11025u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
}

// --- Bad files ------------------------------------------------------------------------------

struct BadCase {
    const char* name;
    Bytes file;
    const char* problem;  // part of the message
};

// Works on its own copy, so the shared good file stays whole. The sizes declared inside are left
// as they were.
Bytes Truncated(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// Overwrites in place without growing the file, so the new bytes must fit between the offset and
// the end.
Bytes Replaced(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> with) {
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

TEST_F(WavFileTest, MalformedOrUnsupportedFilesNameTheFileAndTheProblem) {
    // 52 bytes: a 12-byte header, a 24-byte "fmt " chunk and an 8-byte data header with 8 bytes of
    // samples.
    const Bytes good = Wave({FmtChunk({}), Chunk("data", Pcm16({1, 2, 3, 4}))});
    Bytes shortFmt;
    Text(shortFmt, "fmt ");
    Le32(shortFmt, 14);
    shortFmt.resize(shortFmt.size() + 14, 1);
    // Put together without Chunk, which would write the true size; here 100 bytes are declared and
    // 10 follow.
    Bytes dataTooLong;
    Text(dataTooLong, "data");
    Le32(dataTooLong, 100);
    dataTooLong.resize(dataTooLong.size() + 10, 0);
    // Offset 8 is the start of the chunk's body, where the format tag sits. It becomes 0xFFFE
    // while the body keeps its plain 16 bytes, with no extension behind it.
    Bytes extensibleTooShort = FmtChunk({});
    extensibleTooShort[8] = 0xFE;
    extensibleTooShort[9] = 0xFF;

    // Each row should fail for its own reason only, hence the explicit block aligns. For "adpcm"
    // the derived value would be 1 × 4 / 8 = 0 in whole numbers, and for "no channels" 0 as well.
    // "truncated fmt" keeps the header, the chunk's 8-byte head and 10 of its 16 body bytes.
    const BadCase cases[] = {
        {"empty", Bytes{}, "truncated header: 0 bytes"},
        {"cut in the header", Truncated(good, 8), "truncated header: 8 bytes"},
        {"not riff", Replaced(good, 0, {'R', 'I', 'F', 'X'}), "not a RIFF file (starts with 'RIFX')"},
        {"not wave", Replaced(good, 8, {'A', 'V', 'I', ' '}), "not a WAVE file (RIFF form 'AVI ')"},
        {"no fmt", Wave({Chunk("data", Pcm16({1, 2}))}), "missing 'fmt ' chunk"},
        {"no data", Wave({FmtChunk({}), Chunk("LIST", Bytes{1, 2})}), "missing 'data' chunk"},
        {"nothing after the header", Wave({}), "missing 'fmt ' chunk"},
        {"short fmt", Wave({shortFmt, Chunk("data", Pcm16({1}))}), "'fmt ' chunk is 14 bytes"},
        {"truncated data", Wave({FmtChunk({}), dataTooLong}), "truncated 'data' chunk: it declares 100 bytes but 10"},
        {"truncated fmt", Truncated(good, 12 + 8 + 10), "truncated 'fmt ' chunk"},
        {"adpcm", Wave({FmtChunk({.tag = 2, .bits = 4, .blockAlign = 256}), Chunk("data", Bytes(256, 0))}),
         "unsupported format: format tag 0x0002 with 4 bits"},
        {"24-bit pcm", Wave({FmtChunk({.bits = 24}), Chunk("data", Bytes(6, 0))}),
         "unsupported format: integer PCM with 24 bits"},
        {"64-bit float", Wave({FmtChunk({.tag = 3, .bits = 64}), Chunk("data", Bytes(8, 0))}),
         "unsupported format: float with 64 bits"},
        {"extensible adpcm", Wave({FmtChunk({.bits = 16, .extensibleTag = 2}), Chunk("data", Bytes(2, 0))}),
         "unsupported format: format tag 0x0002"},
        {"extensible too short", Wave({extensibleTooShort, Chunk("data", Bytes(2, 0))}),
         "extensible 'fmt ' chunk is 16 bytes"},
        {"no channels", Wave({FmtChunk({.channels = 0, .blockAlign = 2}), Chunk("data", Bytes(2, 0))}), "0 channels"},
        {"no sample rate", Wave({FmtChunk({.rate = 0}), Chunk("data", Bytes(2, 0))}), "unsupported sample rate 0 Hz"},
        {"block align", Wave({FmtChunk({.channels = 2, .blockAlign = 2}), Chunk("data", Bytes(4, 0))}),
         "block align of 2 bytes does not match 2 channels of 16 bits"},
        {"part of a frame", Wave({FmtChunk({.channels = 2}), Chunk("data", Bytes(6, 0))}),
         "'data' chunk of 6 bytes is not a whole number of 4-byte frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = Write(std::string(c.name) + ".wav", c.file);
        try {
            AudioClip::LoadWav(path);
            // Does not end the test, so the remaining rows still run.
            ADD_FAILURE() << "loaded without complaint";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("'" + path.string() + "'"), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
    }
}

TEST_F(WavFileTest, MissingFileSaysItCannotBeOpened) {
    const std::filesystem::path path = _dir / "absent.wav";
    try {
        AudioClip::LoadWav(path);
        ADD_FAILURE() << "loaded a file that does not exist";
    } catch (const std::runtime_error& error) {
        // Compares the whole message, so the prefix and the quoting of the path are fixed here
        // too.
        EXPECT_EQ(std::string(error.what()), "WAV file '" + path.string() + "': cannot be opened");
    }
}

// --- Clips made in memory -------------------------------------------------------------------

TEST(AudioClip, MadeInMemoryWithItsShapeChecked) {
    // Six samples in two channels are three frames, and three frames at 4 Hz last 0.75 seconds.
    const auto clip = AudioClip::Create("beep", 4, 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    EXPECT_EQ(clip->FrameCount(), 3u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.75f);

    const auto silence = AudioClip::Silence("quiet", 0.25f, 8000, 2);
    // 0.25 s × 8000 Hz gives 2000 frames, and two channels double that to 4000 samples.
    EXPECT_EQ(silence->FrameCount(), 2000u);
    EXPECT_EQ(silence->Samples().size(), 4000u);
    EXPECT_FLOAT_EQ(silence->Length(), 0.25f);

    // A zero rate, zero channels, and three samples that do not divide into stereo frames.
    EXPECT_THROW(AudioClip::Create("x", 0, 1, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("x", 8000, 0, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("x", 8000, 2, {0.0f, 0.0f, 0.0f}), std::invalid_argument);
}

}  // namespace
