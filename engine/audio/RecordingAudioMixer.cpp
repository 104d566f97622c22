/*
 * Keeps the mixer requests it receives in a list, in order of arrival, and plays nothing. The four
 * request methods append to that list, and the queries filter it by one-shot without changing it.
 */
#include "engine/audio/RecordingAudioMixer.h"

#include <utility>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

// A null clip is recorded under an empty name.
std::string NameOf(const std::shared_ptr<const AudioClip>& clip) { return clip ? clip->Name() : std::string(); }

}  // namespace

void RecordingAudioMixer::PlayOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume) {
    // The name is read before the clip is moved into the request, as the moved-from pointer would
    // be empty.
    std::string name = NameOf(clip);
    _requests.push_back({AudioRequest::Kind::OneShot, source, std::move(name), std::move(clip), volume, false});
}

void RecordingAudioMixer::Play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    std::string name = NameOf(clip);
    _requests.push_back({AudioRequest::Kind::Play, source, std::move(name), std::move(clip), volume, loop});
}

void RecordingAudioMixer::Stop(AudioSourceId source) {
    _requests.push_back({AudioRequest::Kind::Stop, source, {}, nullptr, 0.0f, false});
}

void RecordingAudioMixer::SetVolume(AudioSourceId source, float volume) {
    _requests.push_back({AudioRequest::Kind::SetVolume, source, {}, nullptr, volume, false});
}

// Returns copies, which later requests don't affect.
std::vector<AudioRequest> RecordingAudioMixer::OneShots() const {
    std::vector<AudioRequest> out;
    for (const AudioRequest& request : _requests) {
        if (request.IsOneShot()) out.push_back(request);
    }
    return out;
}

int RecordingAudioMixer::CountOneShots(std::string_view clipName) const {
    int count = 0;
    for (const AudioRequest& request : _requests) {
        // Names must match exactly, and a Play of the same clip doesn't count.
        if (request.IsOneShot() && request.clipName == clipName) ++count;
    }
    return count;
}

}  // namespace engine
