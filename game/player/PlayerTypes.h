#pragma once

namespace game {

/// Makes the player's components known to content files.
void RegisterPlayerTypes();

}  // namespace game
