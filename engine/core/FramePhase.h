#pragma once

namespace engine {

/// The steps of one frame, in the order the world runs them.
enum class FramePhase {
    Input,           ///< pointer and key events are delivered
    FixedStep,       ///< zero or more fixed physics steps of Clock::FixedDeltaTime (collision callbacks)
    Update,          ///< components' OnStart (first time) and OnUpdate
    Routines,        ///< routines waiting on frames or seconds resume
    Tweens,          ///< tweens, timers and reactive delays advance
    Animation,       ///< animators advance and raise animation events
    LateUpdate,      ///< components' OnLateUpdate
    Render,          ///< cameras draw
    EndOfFrame,      ///< routines waiting for the end of the frame resume
    Destruction,     ///< objects and components destroyed this frame go away
};

}  // namespace engine
