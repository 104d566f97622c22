#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiClip.h"

namespace engine {

/// Plays one of its authored clips by name, such as the "On" and "Off" moves of a switch.
/// It keeps which clip runs and how far it has got, advancing on scaled time while the
/// component is active and enabled; a clip that does not loop stops at its end and stays
/// the current clip. The animation module reads CurrentClip and Time to pose what the clip
/// moves. Playing a name it does not hold logs a warning and changes nothing.
class ClipPlayer final : public Component {
    LONGSHOT_COMPONENT(ClipPlayer)

public:
    // --- Clips ----------------------------------------------------------------------------
    /// The authored clips, in order.
    const std::vector<UiClip>& Clips() const { return _clips; }
    /// Replaces the clips (stops nothing: a running clip keeps its name and time).
    void SetClips(std::vector<UiClip> clips) { _clips = std::move(clips); }
    /// Adds a clip at the end.
    void AddClip(UiClip clip) { _clips.push_back(std::move(clip)); }
    /// The clip called `name`, or null.
    const UiClip* FindClip(std::string_view name) const;

    // --- Playing --------------------------------------------------------------------------
    /// Starts the clip called `name` from its beginning (again, if it was already running).
    /// Returns false, after a logged warning, when there is no such clip.
    bool Play(std::string_view name);
    /// Stops the clip where it is; CurrentClip and Time keep their values.
    void Stop() { _playing = false; }
    /// True while a clip runs.
    bool IsPlaying() const { return _playing; }
    /// Name of the clip last started, empty before the first Play.
    const std::string& CurrentClip() const { return _current; }
    /// Seconds into the current clip.
    float Time() const { return _time; }
    /// Scaled world time (seconds) at which the current clip was started.
    double StartTime() const { return _startTime; }
    /// Number of successful Play calls so far.
    int PlayCount() const { return _playCount; }

    /// Declares the editor fields.
    static void DescribeFields(FieldSet<ClipPlayer>& f);

protected:
    void OnUpdate() override;

private:
    std::vector<UiClip> _clips;
    std::string _current;
    float _time = 0.0f;
    double _startTime = 0.0;
    bool _playing = false;
    int _playCount = 0;
};

}  // namespace engine
