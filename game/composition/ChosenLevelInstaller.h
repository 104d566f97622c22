#pragma once

#include "engine/core/Fields.h"
#include "engine/di/Installer.h"

namespace game {

/// Readies the chosen level's firing position before the level scene is composed. The game
/// scene is authored with every firing position inactive, so that no camera, body or rifle
/// of a level not being played is ever in play; the level selector's camera lookup, made
/// while the scene is composed, sees active objects only. This installer, placed on the
/// scene context before the scene installer, activates the one position that the run's level
/// index chooses (wrapped onto the authored levels as the level selector does) and binds
/// nothing. The level selector then activates the level itself on its first frame.
class ChosenLevelInstaller final : public engine::Installer {
    LONGSHOT_COMPONENT(ChosenLevelInstaller)
public:
    /// Activates the chosen firing position; binds nothing.
    void InstallBindings(engine::DiContainer& container) override;

    /// No editor fields.
    static void DescribeFields(engine::FieldSet<ChosenLevelInstaller>&) {}
};

}  // namespace game
