#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/WorldModule.h"

namespace engine {

class Animator;

/// The world module that advances every enabled animator of active objects, in the order
/// they were enabled, in the frame's animation step (after tweens, before OnLateUpdate) by
/// the frame's scaled time. Animators join it on enable and leave on disable; one enabled
/// during the step starts on the next frame.
class AnimationSystem final : public WorldModule {
public:
    /// Made by World::GetModule<AnimationSystem>().
    explicit AnimationSystem(World& world);

    /// Advances the animators in FramePhase::Animation.
    void OnPhase(FramePhase phase, float deltaSeconds) override;

    /// Number of animators being advanced.
    std::size_t AnimatorCount() const { return _animators.size() - _gaps; }

private:
    friend class Animator;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Compact();

    std::vector<Animator*> _animators;
    std::size_t _gaps = 0;
    bool _iterating = false;
};

}  // namespace engine
