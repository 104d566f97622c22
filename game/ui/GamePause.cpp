#include "game/ui/GamePause.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/time/Clock.h"
#include "engine/core/World.h"

namespace game {

GamePause& GamePause::Of(engine::World& world) { return world.GetModule<GamePause>(); }

bool GamePause::IsHeld(const engine::World& world, EPauseReason reason) {
    const GamePause* pause = world.FindModule<GamePause>();
    return pause != nullptr && pause->Holds(reason);
}

bool GamePause::IsPaused(const engine::World& world) {
    const GamePause* pause = world.FindModule<GamePause>();
    return pause != nullptr && pause->Paused();
}

void GamePause::Hold(EPauseReason reason) {
    if (_held[Index(reason)]) return;
    _held[Index(reason)] = true;
    SyncSound();
    if (_scaleBefore) return;
    engine::Clock& clock = GetWorld().GetClock();
    _scaleBefore = clock.TimeScale();
    clock.SetTimeScale(0.0f);
}

void GamePause::Release(EPauseReason reason) {
    if (!_held[Index(reason)]) return;
    _held[Index(reason)] = false;
    SyncSound();
    if (std::any_of(_held.begin(), _held.end(), [](bool held) { return held; })) return;
    engine::Clock& clock = GetWorld().GetClock();
    // A scale set while the game stood still (a level reloading) is the newer word.
    if (clock.TimeScale() == 0.0f) clock.SetTimeScale(*_scaleBefore);
    _scaleBefore.reset();
}

void GamePause::SyncSound() {
    // Unseen, nothing is heard; behind a window or the panel the game's sounds wait where they
    // are while the window's own buttons are heard.
    engine::AudioSystem& audio = GetWorld().GetModule<engine::AudioSystem>();
    const bool hidden = Holds(EPauseReason::Hidden);
    const bool held = Holds(EPauseReason::Player) || Holds(EPauseReason::Portrait);
    if (audio.Paused() != hidden) audio.SetPaused(hidden);
    if (audio.Held() != held) audio.SetHeld(held);
}

}  // namespace game
