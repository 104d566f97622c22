#pragma once

namespace game {

/// Registers the scene-transition components (ReloadSceneManager, LoaderManager) so that
/// content files can name them. Call once at start-up, before any content is loaded.
void RegisterScenesTypes();

}  // namespace game
