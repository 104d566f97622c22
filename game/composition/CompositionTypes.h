#pragma once

namespace game {

/// Registers the three installers (application-wide, level scene, one agent) so scenes and
/// templates can name them. Harmless to call more than once.
void RegisterCompositionTypes();

}  // namespace game
