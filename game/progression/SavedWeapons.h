#pragma once

#include "game/core/EWeapon.h"

namespace game {

/// What the saved progress says about the rifles, for the windows that show them.
namespace SavedWeapons {

/// True when the saved progress of the current save manager owns `weapon`; false without a
/// save manager.
bool IsOwned(EWeapon weapon);

}  // namespace SavedWeapons
}  // namespace game
