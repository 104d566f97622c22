#pragma once

namespace game {

/// Registers the capture tools (SavePng, Screenshot) and the authoring aid (Helper) so
/// content can name them. Harmless to call more than once.
void RegisterUtilTypes();

}  // namespace game
