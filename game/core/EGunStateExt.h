#pragma once

#include "game/core/EGunState.h"

namespace game {

/// Tests on gun states.
struct EGunStateExt {
    /// True exactly when the scope is down and no zoom tween runs: Idle or Reloading.
    static constexpr bool IsUnzoomed(EGunState state) {
        return state == EGunState::Idle || state == EGunState::Reloading;
    }
};

}  // namespace game
