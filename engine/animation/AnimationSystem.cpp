/*
 * Keeps the enabled animators in a list and advances them once per frame, in the animation phase.
 * Each animator stores its own slot in the list, so leaving takes no search. One that leaves
 * during a pass turns its slot to null, and Compact closes the gaps when the pass is over; outside
 * a pass it runs at once.
 */
#include "engine/animation/AnimationSystem.h"

#include <exception>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"

namespace engine {

AnimationSystem::AnimationSystem(World& world) : WorldModule(world) { _animators.reserve(64); }

void AnimationSystem::OnPhase(FramePhase phase, float deltaSeconds) {
    if (phase != FramePhase::Animation) return;
    _iterating = true;
    // Animators enabled by an event during this pass wait for the next frame.
    const std::size_t count = _animators.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* animator = _animators[i];
        if (animator == nullptr) continue;
        // A throwing animator is logged and passed over, so the others still advance and the reset
        // of _iterating is still reached.
        try {
            animator->Advance(deltaSeconds);
        } catch (const std::exception& ex) {
            Log::Error(animator->Describe() + " failed to advance: " + ex.what());
        } catch (...) {
            Log::Error(animator->Describe() + " failed to advance with a non-standard exception");
        }
    }
    _iterating = false;
    Compact();
}

void AnimationSystem::Add(Animator& animator) {
    if (animator._systemSlot >= 0) return;
    animator._systemSlot = static_cast<int>(_animators.size());
    _animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    if (animator._systemSlot < 0) return;
    // Leave a gap while iterating so the pass's indices stay put.
    _animators[static_cast<std::size_t>(animator._systemSlot)] = nullptr;
    animator._systemSlot = -1;
    ++_gaps;
    if (!_iterating) Compact();
}

// Moves the remaining animators down in their order and rewrites their slots: of A, null, C, the
// last goes from slot 2 to 1.
void AnimationSystem::Compact() {
    if (_gaps == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < _animators.size(); ++i) {
        Animator* animator = _animators[i];
        if (animator == nullptr) continue;
        animator->_systemSlot = static_cast<int>(out);
        _animators[out++] = animator;
    }
    _animators.resize(out);
    _gaps = 0;
}

}  // namespace engine
