#pragma once

namespace game {

/// Makes the agents' components known to content files.
void RegisterAgentsTypes();

}  // namespace game
