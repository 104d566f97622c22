#pragma once

#include "engine/core/Fields.h"
#include "engine/di/Installer.h"

namespace game {

/// Readies the chosen level before the level scene is composed. The game scene holds every
/// level, each with its firing position authored inactive. This installer, placed on the
/// scene context before the scene installer, activates the one position that the run's level
/// index chooses (wrapped onto the authored levels as the level selector does), so that the
/// level selector's camera lookup, made while the scene is composed, finds its camera; and it
/// removes every other level and firing position before the agent contexts are built, so
/// that only the chosen level's enemies count and no other level's camera or body is ever in
/// play. It binds nothing. The level selector then activates the level on its first frame.
class ChosenLevelInstaller final : public engine::Installer {
    LONGSHOT_COMPONENT(ChosenLevelInstaller)
public:
    /// Activates the chosen firing position; binds nothing.
    void InstallBindings(engine::DiContainer& container) override;

    /// No editor fields.
    static void DescribeFields(engine::FieldSet<ChosenLevelInstaller>&) {}
};

}  // namespace game
