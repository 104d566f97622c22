/*
 * Play finds a clip by name and rewinds the time, and OnUpdate then advances that time until the
 * clip ends or wraps. The running clip is remembered by name and looked up again at each update,
 * so no pointer is held into a clip list that may be replaced.
 */
#include "engine/ui/ClipPlayer.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

const UiClip* ClipPlayer::FindClip(std::string_view name) const {
    for (const UiClip& clip : _clips) {
        if (clip.name == name) return &clip;
    }
    return nullptr;
}

bool ClipPlayer::Play(std::string_view name) {
    if (FindClip(name) == nullptr) {
        Log::Warning(Describe() + " has no clip named '" + std::string(name) + "'");
        return false;
    }
    _current.assign(name);
    _time = 0.0f;
    // Without a scene no world clock is read, and the start time is 0.
    _startTime = Owner().GetScene() != nullptr ? GetWorld().GetClock().Time() : 0.0;
    _playing = true;
    ++_playCount;
    return true;
}

void ClipPlayer::OnUpdate() {
    if (!_playing) return;
    const UiClip* clip = FindClip(_current);
    if (clip == nullptr) {  // the clips were replaced under it
        _playing = false;
        return;
    }
    _time += GetWorld().GetClock().DeltaTime();
    if (_time < clip->lengthSeconds) return;
    // A looping clip of zero length ends in the other branch, because fmod by zero gives NaN.
    if (clip->loop && clip->lengthSeconds > 0.0f) {
        // Keeps the overshoot: 2.3 s into a 2 s loop becomes 0.3 s.
        _time = std::fmod(_time, clip->lengthSeconds);
    } else {
        _time = clip->lengthSeconds;
        _playing = false;
    }
}

void ClipPlayer::DescribeFields(FieldSet<ClipPlayer>& f) { f.Optional("clips", &ClipPlayer::_clips); }

}  // namespace engine
