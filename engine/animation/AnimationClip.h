#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/animation/AnimationEvent.h"
#include "engine/math/Vector.h"

namespace engine {

/// One keyframe of a bone's local rotation.
struct RotationKey {
    /// Clip time of the key, in seconds from the clip's start.
    float time = 0.0f;
    /// The bone's local rotation at that time.
    Quaternion value = IdentityRotation();
};

/// One keyframe of a bone's local position.
struct PositionKey {
    /// Clip time of the key, in seconds from the clip's start.
    float time = 0.0f;
    /// The bone's local position at that time, in its parent's units.
    Vector3 value{0.0f};
};

/// The keyframes of one bone: a child of the animator's object named by its path of names
/// from that object ("Hips/Spine/Head"). Between keys rotations turn the shortest way and
/// positions move in a straight line; before the first key and after the last the nearest
/// key holds. A bone without rotation (or position) keys keeps its rest value there.
struct BoneCurve {
    /// Path of the bone below the animator's object, '/'-separated.
    std::string path;
    /// Rotation keys, sorted by time once the controller is built.
    std::vector<RotationKey> rotations;
    /// Position keys, sorted by time once the controller is built.
    std::vector<PositionKey> positions;
};

/// A clip as the animator sees it: a timeline with a length, a loop flag, events, and the
/// pose of a figure's bones over that time. The timeline sets reaction times and rates of
/// fire; the pose is what the player sees.
struct AnimationClip {
    /// Shortest clip content may author, seconds: most of a 60-frames-a-second frame.
    static constexpr float MinLength = 0.01f;
    /// Longest clip content may author, seconds (an hour).
    static constexpr float MaxLength = 3600.0f;
    /// Most events one clip may carry.
    static constexpr std::size_t MaxEvents = 64;
    /// Most keys one bone's rotation or position curve may carry.
    static constexpr std::size_t MaxKeysPerCurve = 100'000;

    /// Length of one cycle, in seconds (more than 0; from MinLength to MaxLength in content).
    float length = 1.0f;
    /// True when playback wraps to the start at the end; otherwise it holds past the end.
    bool loop = false;
    /// Events on the timeline, sorted by time once the controller is built.
    std::vector<AnimationEvent> events;
    /// Keyframed bones; empty for a clip of events only.
    std::vector<BoneCurve> bones;
};

}  // namespace engine
