/*
 * Plays clips through SDL_mixer, converting each one once to the device's format and keeping the
 * result in _chunks. TryOpen() opens the device and passes its real format to the constructor.
 * Play() and PlayOneShot() get a chunk from ChunkFor() and start it with StartOnChannel(); Play()
 * also records the channel and chunk for its source. Channels are reused, so Stop() and
 * SetVolume() act only while the recorded channel still plays the recorded chunk.
 */
#include "engine/platform/SdlAudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

struct SdlAudioMixer::Converted {
    std::shared_ptr<const AudioClip> clip;  // keeps the key of the cache alive
    std::vector<Uint8> bytes;               // the samples in the device's format; the chunk points here
    Mix_Chunk* chunk = nullptr;
    // Runs before the members are destroyed, so the samples still exist while SDL_mixer lets go of
    // the chunk. The chunk does not own them; the vector frees them afterwards.
    ~Converted() {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
};

namespace {

/// While alive, what the sound libraries print on standard error (ALSA's lines about cards it
/// cannot find, say) goes to the engine log at the debug level instead of the terminal: a
/// player is told in one line whether there is sound, and a developer finds the libraries'
/// own words with the log at its debug level. Main thread only, during the device's opening.
class LibraryNoiseToLog {
public:
    LibraryNoiseToLog() {
#if !defined(__EMSCRIPTEN__)
        // Pushes out text buffered earlier, so that it reaches the terminal and not the temporary
        // file.
        std::fflush(stderr);
        _file = std::tmpfile();
        if (_file == nullptr) return;
        // Keeps a second descriptor for the real standard error, which Restore() puts back.
        _saved = ::dup(STDERR_FILENO);
        if (_saved < 0 || ::dup2(::fileno(_file), STDERR_FILENO) < 0) {
            Restore();
        }
#endif
    }
    ~LibraryNoiseToLog() {
#if !defined(__EMSCRIPTEN__)
        if (_file == nullptr) return;
        std::fflush(stderr);
        Restore();
        // The redirected descriptor shares its position with _file, which now stands at the end of
        // what was written.
        std::rewind(_file);
        // A longer line is logged in pieces of at most 511 characters.
        char line[512];
        while (std::fgets(line, sizeof line, _file) != nullptr) {
            std::string_view text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
            // Standard error is already restored here, so log output sent there cannot land in the
            // file being read.
            if (!text.empty()) Log::Debug("sound library: " + std::string(text));
        }
        std::fclose(_file);
#endif
    }
    LibraryNoiseToLog(const LibraryNoiseToLog&) = delete;
    LibraryNoiseToLog& operator=(const LibraryNoiseToLog&) = delete;

private:
#if !defined(__EMSCRIPTEN__)
    void Restore() {
        if (_saved >= 0) {
            ::dup2(_saved, STDERR_FILENO);
            ::close(_saved);
            // Makes a second call do nothing, as when the constructor has restored after a failure
            // and the destructor calls again.
            _saved = -1;
        }
    }
    std::FILE* _file = nullptr;
    int _saved = -1;
#endif
};

int MixerVolume(float volume) {
    // Clamping matters below zero too, because Mix_Volume takes a negative value as a question and
    // changes nothing. With a maximum of 128, 0.5 gives 64 and 1.7 gives 128.
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    return static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlAudioMixer> SdlAudioMixer::TryOpen(std::string* error, int channels) {
    const auto fail = [error](std::string why) -> std::unique_ptr<SdlAudioMixer> {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    int opened = 0;
    {
        // Lives only for this block, so standard error is back before a failure is reported.
        const LibraryNoiseToLog quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            opened = -1;
        } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            opened = -2;
        }
    }
    // Nothing was opened in this case, so there is nothing to undo; the later failures must close
    // what had succeeded.
    if (opened == -1) return fail(std::string("no audio device (") + SDL_GetError() + ")");
    if (opened == -2) {
        // The error text is copied before the shutdown call, which could change it.
        std::string why = std::string("the audio device cannot be opened (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(std::move(why));
    }
    int rate = 0;
    Uint16 format = 0;
    int deviceChannels = 0;
    // The device may run at another rate, format or channel count than was asked for, and clips
    // must be converted to what it really uses.
    if (Mix_QuerySpec(&rate, &format, &deviceChannels) == 0) {
        std::string why = std::string("the audio device gave no format (") + Mix_GetError() + ")";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(std::move(why));
    }
    const int allocated = Mix_AllocateChannels(std::max(1, channels));
    Log::Debug("sound: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " at " +
              std::to_string(rate) + " Hz, " + std::to_string(deviceChannels) + " channels out, " +
              std::to_string(allocated) + " voices");
    return std::unique_ptr<SdlAudioMixer>(new SdlAudioMixer(allocated, rate, format, deviceChannels));
}

SdlAudioMixer::SdlAudioMixer(int channels, int rate, std::uint16_t format, int deviceChannels)
    : _channels(channels), _rate(rate), _format(format), _deviceChannels(deviceChannels) {}

SdlAudioMixer::~SdlAudioMixer() {
    // The order matters: playing channels read the cached samples, so they stop first, then the
    // chunks are freed while the mixer is still open.
    Mix_HaltChannel(-1);
    _chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudioMixer::Converted* SdlAudioMixer::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->FrameCount() == 0) return nullptr;
    auto found = _chunks.find(clip.get());
    if (found != _chunks.end()) return found->second.get();

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip->Channels()), clip->SampleRate(), _format,
                          static_cast<Uint8>(_deviceChannels), _rate) < 0) {
        Log::Warning("sound: clip '" + clip->Name() + "' cannot be converted for the device (" + SDL_GetError() + ")");
        // The null entry remembers the failure, so playing this clip again neither retries the
        // conversion nor repeats the warning.
        _chunks.emplace(clip.get(), nullptr);
        return nullptr;
    }
    auto converted = std::make_unique<Converted>();
    converted->clip = clip;
    const std::size_t sourceBytes = clip->Samples().size() * sizeof(float);
    // SDL converts in place, so the buffer must fit the largest step. At an unchanged rate, 1000
    // mono float frames are 4000 bytes, grow to 8000 as stereo, and end at 4000 as 16-bit stereo.
    converted->bytes.resize(sourceBytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(converted->bytes.data(), clip->Samples().data(), sourceBytes);
    cvt.len = static_cast<int>(sourceBytes);
    cvt.buf = converted->bytes.data();
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning("sound: clip '" + clip->Name() + "' cannot be converted for the device (" + SDL_GetError() + ")");
        _chunks.emplace(clip.get(), nullptr);
        return nullptr;
    }
    // When no conversion is needed SDL_ConvertAudio is skipped, so the source length is the one to
    // use.
    const auto length = static_cast<Uint32>(cvt.needed != 0 ? cvt.len_cvt : cvt.len);
    converted->bytes.resize(length);
    // The chunk points into the vector, so the vector must have its final size first. Moving the
    // unique_ptr into the cache later does not move the samples.
    converted->chunk = Mix_QuickLoad_RAW(converted->bytes.data(), length);
    if (converted->chunk == nullptr) {
        Log::Warning("sound: clip '" + clip->Name() + "' cannot be loaded (" + Mix_GetError() + ")");
        _chunks.emplace(clip.get(), nullptr);
        return nullptr;
    }
    Converted* result = converted.get();
    _chunks.emplace(clip.get(), std::move(converted));
    return result;
}

int SdlAudioMixer::StartOnChannel(Converted& chunk, float volume, int loops) {
    // Channel -1 asks for the first free one.
    int channel = Mix_PlayChannel(-1, chunk.chunk, loops);
    if (channel < 0) {
        // Every voice is busy: the one playing longest gives way.
        const int oldest = Mix_GroupOldest(-1);
        if (oldest < 0) return -1;
        Mix_HaltChannel(oldest);
        channel = Mix_PlayChannel(oldest, chunk.chunk, loops);
        if (channel < 0) return -1;
    }
    // Set on every start, because a channel keeps the volume of the sound it played before.
    Mix_Volume(channel, MixerVolume(volume));
    return channel;
}

void SdlAudioMixer::PlayOneShot(AudioSourceId, std::shared_ptr<const AudioClip> clip, float volume) {
    // The channel is not recorded, so one-shots of a source can overlap, and Stop() and
    // SetVolume() do not reach them.
    if (Converted* chunk = ChunkFor(clip)) StartOnChannel(*chunk, volume, 0);
}

void SdlAudioMixer::Play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    // Comes first so that a source has at most one recorded voice; the old sound ends even if the
    // new clip cannot be played.
    Stop(source);
    Converted* chunk = ChunkFor(clip);
    if (chunk == nullptr) return;
    // SDL_mixer counts repeats after the first pass: -1 repeats without end, 0 plays once.
    const int channel = StartOnChannel(*chunk, volume, loop ? -1 : 0);
    if (channel >= 0) _sourceChannels[source] = Voice{channel, chunk->chunk};
}

void SdlAudioMixer::Stop(AudioSourceId source) {
    auto it = _sourceChannels.find(source);
    if (it == _sourceChannels.end()) return;
    // Copied because erasing the entry invalidates the iterator.
    const Voice voice = it->second;
    _sourceChannels.erase(it);
    // The channel may since have been given to another sound; only our own is halted.
    if (Mix_Playing(voice.channel) != 0 && Mix_GetChunk(voice.channel) == voice.chunk) Mix_HaltChannel(voice.channel);
}

void SdlAudioMixer::SetVolume(AudioSourceId source, float volume) {
    auto it = _sourceChannels.find(source);
    if (it == _sourceChannels.end()) return;
    // If a source's sound on channel 3 has ended and another clip now plays there, the chunks
    // differ and that clip keeps its volume.
    if (Mix_Playing(it->second.channel) != 0 && Mix_GetChunk(it->second.channel) == it->second.chunk) {
        Mix_Volume(it->second.channel, MixerVolume(volume));
    }
}

void SdlAudioMixer::SetHeld(bool held) {
    // The channels playing now; a channel started later plays at once.
    if (held) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

// Separate from SetHeld(), which pauses channels: restarting the device leaves held channels
// silent, and releasing them gives no sound while the device is paused.
void SdlAudioMixer::SetPaused(bool paused) {
    // The whole device: the mixer's channels keep their places, and in a browser the audio
    // callback stops asking for samples.
    SDL_PauseAudio(paused ? 1 : 0);
}

}  // namespace engine
